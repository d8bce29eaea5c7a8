/*
 * Keeps the editor's remembered choices in one QSettings object, each under a key named once at
 * the top. Getters read the stored value afresh and hold no copy, so a value set by one method is
 * what the next call of its getter sees. Setters store nearly what they are given; the checks sit
 * mostly in the getters, which fall back when a folder or archive has gone from the disk, a number
 * is out of range or a name is unknown. What is stored can therefore be stale without harm to
 * callers.
 */
#include "ui/EditorSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

#include <array>
#include <utility>

namespace dat {

namespace {

// A slash in a key makes a QSettings group, so "chooser/folder" and "chooser/size" stand together
// in the file. Changing one of these strings loses the value users have already stored under it.
const QString RecentKey = QStringLiteral("recentArchives");
const QString ExportFolderKey = QStringLiteral("exportFolder");
const QString ChooserFolderKey = QStringLiteral("chooser/folder");
const QString ChooserSizeKey = QStringLiteral("chooser/size");
const QString WindowGeometryKey = QStringLiteral("mainWindow/geometry");
const QString WindowLayoutKey = QStringLiteral("mainWindow/layout");
// Only a prefix: the layout's name is appended, so "classic" is kept under
// "mainWindow/docks/classic" and each layout has docks of its own.
const QString DockStateKey = QStringLiteral("mainWindow/docks/");
const QString ThumbnailsKey = QStringLiteral("entries/thumbnails");
const QString TransparentKey = QStringLiteral("transparentColours");
const QString StoredBitmapFormatKey = QStringLiteral("storedBitmapFormat");
// As the settings file names the formats; the first is the default.
constexpr std::array<std::pair<StoredBitmapFormat, const char*>, 3> StoredBitmapFormatNames{{
    {StoredBitmapFormat::IndexedPng, "indexed-png"},
    {StoredBitmapFormat::IndexedBmp, "indexed-bmp"},
    {StoredBitmapFormat::TrueColourBmp, "true-colour-bmp"},
}};

// The test for empty comes first so that "no folder stored" counts as no folder whatever QFileInfo
// makes of an empty path.
bool IsFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

// QSettings takes the organisation and application name when it is constructed, so both must be
// set before this runs.
EditorSettings::EditorSettings() : settings_(std::make_unique<QSettings>()) {}

EditorSettings::EditorSettings(const QString& fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

QStringList EditorSettings::recentArchives() const {
    QStringList kept;
    // Missing files are skipped here but stay in the stored list, so an archive on a drive that is
    // unplugged now shows up again once the drive is back.
    for (const QString& path : settings_->value(RecentKey).toStringList()) {
        if (QFileInfo(path).isFile() && !kept.contains(path))
            kept.append(path);
        if (kept.size() == RecentCount)
            break;
    }
    return kept;
}

void EditorSettings::addRecentArchive(const QString& path) {
    // Made absolute so that one archive opened by a relative and by a full path is the same
    // string, which removeAll can then find.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = settings_->value(RecentKey).toStringList();
    list.removeAll(absolute);
    list.prepend(absolute);
    // A loop rather than a single removal, since a stored list may be longer than the limit by
    // more than one.
    while (list.size() > RecentCount)
        list.removeLast();
    settings_->setValue(RecentKey, list);
}

QString EditorSettings::chosenExportFolder() const {
    return settings_->value(ExportFolderKey).toString();
}

void EditorSettings::setChosenExportFolder(const QString& folder) {
    // The key is removed rather than set to "", because absoluteFilePath would be asked to resolve
    // an empty path.
    if (folder.isEmpty())
        settings_->remove(ExportFolderKey);
    else
        settings_->setValue(ExportFolderKey, QFileInfo(folder).absoluteFilePath());
}

bool EditorSettings::exportsGoToChosenFolder() const {
    return IsFolder(chosenExportFolder());
}

// With /a/out chosen and /b/x.dat open, this gives /a/out while that folder exists and /b after it
// is deleted. The choice itself stays stored, so it is in force again if the folder returns.
QString EditorSettings::exportFolder(const QString& archivePath) const {
    if (exportsGoToChosenFolder())
        return chosenExportFolder();
    if (!archivePath.isEmpty())
        return QFileInfo(archivePath).absolutePath();
    return QDir::currentPath();
}

QString EditorSettings::chooserFolder() const {
    const QString folder = settings_->value(ChooserFolderKey).toString();
    return IsFolder(folder) ? folder : QString();
}

void EditorSettings::setChooserFolder(const QString& folder) {
    settings_->setValue(ChooserFolderKey, folder);
}

// An invalid QSize when none was stored; callers should test isValid() before resizing to it.
QSize EditorSettings::chooserSize() const {
    return settings_->value(ChooserSizeKey).toSize();
}

void EditorSettings::setChooserSize(QSize size) {
    settings_->setValue(ChooserSizeKey, size);
}

QByteArray EditorSettings::windowGeometry() const {
    return settings_->value(WindowGeometryKey).toByteArray();
}

void EditorSettings::setWindowGeometry(const QByteArray& geometry) {
    settings_->setValue(WindowGeometryKey, geometry);
}

QString EditorSettings::windowLayout() const {
    return settings_->value(WindowLayoutKey).toString();
}

void EditorSettings::setWindowLayout(const QString& layout) {
    settings_->setValue(WindowLayoutKey, layout);
}

QByteArray EditorSettings::dockState(const QString& layout) const {
    return settings_->value(DockStateKey + layout).toByteArray();
}

void EditorSettings::setDockState(const QString& layout, const QByteArray& state) {
    settings_->setValue(DockStateKey + layout, state);
}

bool EditorSettings::thumbnailsShown() const {
    return settings_->value(ThumbnailsKey, false).toBool();
}

void EditorSettings::setThumbnailsShown(bool shown) {
    settings_->setValue(ThumbnailsKey, shown);
}

// One map of paths, since a path's slashes would make groups of a key.
std::optional<int> EditorSettings::transparentIndex(const QString& archivePath) const {
    // The path is made absolute just as setTransparentIndex does it; the two must agree or a
    // stored index is not found.
    const QVariant kept =
        settings_->value(TransparentKey).toMap().value(QFileInfo(archivePath).absoluteFilePath());
    bool isNumber = false;
    const int index = kept.toInt(&isNumber);
    // Index 0 is a real choice, so "nothing stored" can't be told by the number alone: toInt gives
    // 0 for a missing value too, with isNumber false. A stored 255 is returned, 256 or -1 counts
    // as none.
    if (!kept.isValid() || !isNumber || index < 0 || index > 255)
        return std::nullopt;
    return index;
}

void EditorSettings::setTransparentIndex(const QString& archivePath, std::optional<int> index) {
    // The whole map is read, changed in one place and written back, which keeps the indexes of the
    // other archives.
    QVariantMap kept = settings_->value(TransparentKey).toMap();
    const QString path = QFileInfo(archivePath).absoluteFilePath();
    if (index)
        kept.insert(path, *index);
    else
        kept.remove(path);
    settings_->setValue(TransparentKey, kept);
}

StoredBitmapFormat EditorSettings::storedBitmapFormat() const {
    const QString name = settings_->value(StoredBitmapFormatKey).toString();
    // Formats are matched by name and not by enum number, so the enum can be reordered without
    // changing what a stored setting means. A missing or unknown name gives the table's first
    // entry.
    for (const auto& [format, formatName] : StoredBitmapFormatNames)
        if (name == QLatin1String(formatName))
            return format;
    return StoredBitmapFormatNames.front().first;
}

void EditorSettings::setStoredBitmapFormat(StoredBitmapFormat format) {
    // A format without a row in the table writes nothing and leaves the earlier choice in place,
    // so a new format needs its row there.
    for (const auto& [known, name] : StoredBitmapFormatNames)
        if (known == format)
            settings_->setValue(StoredBitmapFormatKey, QString::fromLatin1(name));
}

} // namespace dat
