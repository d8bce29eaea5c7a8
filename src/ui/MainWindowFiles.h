#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <string>

class QAction;
class QMainWindow;
class QMenu;

namespace dat {

class EditorDocument;
class EditorPrompts;
class EditorSettings;
class UnsavedChangesGuard;

// What the window lends its file dealings.
struct FileDealingsSite {
    QMainWindow& window;          // its size and place, what is dropped on it, its closing
    QMenu& fileMenu;              // the items go in before these two
    QAction& recentGoesBefore;    // ... "Open Recent"
    QAction& exportsGoBefore;     // ... the export folder's
    const QWidget& secondaryView; // a picture dropped on it is previewed there
    std::function<bool(const std::string& path)> openArchive;
    std::function<void(const std::filesystem::path& path)> openBitmap;
    std::function<void(const QString& text)> showStatus;
};

// The main window's dealings with the files around it and with what it remembers between
// runs: File > "Open Recent", the export folder it writes into (File > "Export folder..." and
// "Export Beside the Archive"), files dropped on it, and its own size and place.
class MainWindowFiles : public QObject {
    Q_OBJECT
public:
    // Adds its items to the site's File menu and puts the window where it was last.
    MainWindowFiles(EditorDocument& document, EditorSettings& settings, EditorPrompts& prompts,
                    UnsavedChangesGuard& unsavedChanges, FileDealingsSite site);

    // File > "Export folder...": the folder chosen becomes the export folder, remembered.
    void chooseExportFolder();
    // File > "Export Beside the Archive": the chosen folder is forgotten and exports go
    // beside the open archive again.
    void exportBesideTheArchive();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A file dropped on the window: an archive to open, or on the secondary view a picture
    // taken as "Open Bitmap" takes one.
    void takeDroppedFile(const QString& path, bool onSecondaryView);
    // The archives opened last, newest first, each a command that opens it again.
    void fillRecentMenu();
    // "Export Beside the Archive" only while a chosen folder takes the exports.
    void updateExportActions();
    // Says in the status bar where exports go now.
    void showExportFolder();
    QString exportFolder() const;

    EditorDocument& document_;
    EditorSettings& settings_;
    EditorPrompts& prompts_;
    UnsavedChangesGuard& unsavedChanges_;
    FileDealingsSite site_;
    QMenu* recentMenu_ = nullptr;
    QAction* exportFolderAction_ = nullptr;
    QAction* exportBesideArchiveAction_ = nullptr;
};

} // namespace dat
