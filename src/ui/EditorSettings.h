#pragma once

#include <QByteArray>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace dat {

// The file "Store as Bitmap" writes: an 8-bit palette PNG or BMP (the picture's indexes
// and its palette) or a 24-bit BMP of the view's colours.
enum class StoredBitmapFormat { IndexedPng, IndexedBmp, TrueColourBmp };

// What the editor remembers between runs: the archives opened last, where exports go, where
// the file chooser was and how large, and the main window's place. Kept by QSettings in the
// user's configuration folder (the About box names the file); tests give it a file of their own.
class EditorSettings {
public:
    // The settings of the application's organisation and name (set in main()).
    EditorSettings();
    // The settings kept in one file, for tests.
    explicit EditorSettings(const QString& fileName);

    static constexpr int RecentCount = 10;

    // Newest first, without the ones that no longer exist.
    QStringList recentArchives() const;
    // Puts path first (absolute), dropping an older mention of it and the eleventh.
    void addRecentArchive(const QString& path);

    // The folder the user chose for exports; empty when none was chosen, and then exports go
    // beside the open archive.
    QString chosenExportFolder() const;
    // "" forgets the chosen folder.
    void setChosenExportFolder(const QString& folder);
    // A chosen folder is in force: one was chosen and it still exists.
    bool exportsGoToChosenFolder() const;
    // Where an export goes now: the chosen folder while it exists, else the open archive's
    // folder, else the working folder.
    QString exportFolder(const QString& archivePath) const;

    QString chooserFolder() const;
    void setChooserFolder(const QString& folder);
    QSize chooserSize() const;
    void setChooserSize(QSize size);

    QByteArray windowGeometry() const;
    void setWindowGeometry(const QByteArray& geometry);

    QString fileName() const { return settings_->fileName(); }

    // The arrangement of the window ("classic" or "workspace"; "" before one was chosen),
    // and the places of its docks and tool bars in one (QMainWindow::saveState).
    QString windowLayout() const;
    void setWindowLayout(const QString& layout);
    QByteArray dockState(const QString& layout) const;
    void setDockState(const QString& layout, const QByteArray& state);
    // Whether the entries panel shows thumbnails.
    bool thumbnailsShown() const;
    void setThumbnailsShown(bool shown);
    // The colour index drawn as transparent for the archive at path (absolute); none: none.
    std::optional<int> transparentIndex(const QString& archivePath) const;
    void setTransparentIndex(const QString& archivePath, std::optional<int> index);
    // "Store as Bitmap"'s format; an 8-bit PNG until another is chosen.
    StoredBitmapFormat storedBitmapFormat() const;
    void setStoredBitmapFormat(StoredBitmapFormat format);

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace dat
