#include "ui/EditorSettings.h"

#include <QDir>
#include <QFileInfo>

namespace dat {

namespace {

const QString RecentKey = QStringLiteral("recentArchives");
const QString ExportFolderKey = QStringLiteral("exportFolder");
const QString ChooserFolderKey = QStringLiteral("chooser/folder");
const QString ChooserSizeKey = QStringLiteral("chooser/size");
const QString WindowGeometryKey = QStringLiteral("mainWindow/geometry");
const QString StoredBitmapFormatKey = QStringLiteral("storedBitmapFormat");
// As the settings file names the formats.
const QString IndexedPngName = QStringLiteral("indexed-png");
const QString IndexedBmpName = QStringLiteral("indexed-bmp");
const QString TrueColourBmpName = QStringLiteral("true-colour-bmp");

bool IsFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

EditorSettings::EditorSettings() : settings_(std::make_unique<QSettings>()) {}

EditorSettings::EditorSettings(const QString& fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

QStringList EditorSettings::recentArchives() const {
    QStringList kept;
    for (const QString& path : settings_->value(RecentKey).toStringList()) {
        if (QFileInfo(path).isFile() && !kept.contains(path))
            kept.append(path);
        if (kept.size() == RecentCount)
            break;
    }
    return kept;
}

void EditorSettings::addRecentArchive(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = settings_->value(RecentKey).toStringList();
    list.removeAll(absolute);
    list.prepend(absolute);
    while (list.size() > RecentCount)
        list.removeLast();
    settings_->setValue(RecentKey, list);
}

QString EditorSettings::chosenExportFolder() const {
    return settings_->value(ExportFolderKey).toString();
}

void EditorSettings::setChosenExportFolder(const QString& folder) {
    if (folder.isEmpty())
        settings_->remove(ExportFolderKey);
    else
        settings_->setValue(ExportFolderKey, QFileInfo(folder).absoluteFilePath());
}

bool EditorSettings::exportsGoToChosenFolder() const {
    return IsFolder(chosenExportFolder());
}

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

StoredBitmapFormat EditorSettings::storedBitmapFormat() const {
    const QString name = settings_->value(StoredBitmapFormatKey).toString();
    if (name == IndexedBmpName)
        return StoredBitmapFormat::IndexedBmp;
    if (name == TrueColourBmpName)
        return StoredBitmapFormat::TrueColourBmp;
    return StoredBitmapFormat::IndexedPng;
}

void EditorSettings::setStoredBitmapFormat(StoredBitmapFormat format) {
    settings_->setValue(StoredBitmapFormatKey, format == StoredBitmapFormat::IndexedBmp ? IndexedBmpName
                                               : format == StoredBitmapFormat::TrueColourBmp
                                                   ? TrueColourBmpName
                                                   : IndexedPngName);
}

} // namespace dat
