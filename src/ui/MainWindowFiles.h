#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace dat {

class MainWindow;

// The main window's dealings with the files around it and with what it remembers between
// runs: File > "Open Recent", the export folder it writes into (File > "Export folder..." and
// "Export Beside the Archive"), files dropped on it, and its own size and place.
class MainWindowFiles : public QObject {
    Q_OBJECT
public:
    // Adds its items to window's File menu and puts the window where it was last.
    explicit MainWindowFiles(MainWindow& window);

    // Asks for a folder instead of a QFileDialog (tests): given the folder shown first, the
    // one chosen, or "" for Cancel.
    static inline std::function<QString(const QString& shownFirst)> folderDialogHook;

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

    MainWindow& window_;
    QMenu* recentMenu_ = nullptr;
    QAction* exportFolderAction_ = nullptr;
    QAction* exportBesideArchiveAction_ = nullptr;
};

} // namespace dat
