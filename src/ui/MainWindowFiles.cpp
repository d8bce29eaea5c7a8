#include "ui/MainWindowFiles.h"
#include "ui/NamedActions.h"

#include "ui/EditorSettings.h"
#include "ui/MainWindow.h"
#include "ui/UnsavedChangesGuard.h"
#include "ui/views/PictureCanvas.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace dat {

namespace {

// The first local file among the dragged things; "" when there is none.
QString DraggedFile(const QMimeData* data) {
    if (data == nullptr)
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

// A picture file Qt can read, known by its ending or, for an ordinary file, its content.
// Archives are never taken for one, whatever a loose reader might say of their bytes.
bool IsPictureFile(const QString& path) {
    const QFileInfo file(path);
    const QByteArray ending = file.suffix().toLower().toLatin1();
    if (ending == "dat")
        return false;
    if (QImageReader::supportedImageFormats().contains(ending))
        return true;
    // Only an ordinary file is read: a pipe could keep the editor waiting.
    return file.isFile() && !QImageReader::imageFormat(path).isEmpty();
}

} // namespace

MainWindowFiles::MainWindowFiles(MainWindow& window) : window_(window) {
    const MainWindowControls& c = window.controls();
    recentMenu_ = new QMenu("Open Recent", c.fileMenu);
    recentMenu_->setObjectName("recentMenu");
    c.fileMenu->insertMenu(c.openBitmapAction, recentMenu_);
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindowFiles::fillRecentMenu);

    exportFolderAction_ = NewNamedAction(c.fileMenu, "Export folder...", "exportFolderAction");
    exportBesideArchiveAction_ =
        NewNamedAction(c.fileMenu, "Export Beside the Archive", "exportBesideArchiveAction");
    c.fileMenu->insertActions(c.exitAction, {exportFolderAction_, exportBesideArchiveAction_});
    c.fileMenu->insertSeparator(c.exitAction);
    connect(exportFolderAction_, &QAction::triggered, this, &MainWindowFiles::chooseExportFolder);
    connect(exportBesideArchiveAction_, &QAction::triggered, this, &MainWindowFiles::exportBesideTheArchive);
    // The chosen folder may have gone, or come back, since: looked at again each time.
    connect(c.fileMenu, &QMenu::aboutToShow, this, &MainWindowFiles::updateExportActions);
    updateExportActions();

    // Every archive opened, by whichever way, goes first in the list.
    connect(&window.document(), &EditorDocument::archiveOpened, this, [this] {
        window_.settings().addRecentArchive(
            QString::fromStdString(window_.document().archivePath().string()));
        fillRecentMenu();
    });
    fillRecentMenu();

    window.restoreGeometry(window.settings().windowGeometry());
    window.setAcceptDrops(true); // drops on any control reach the window
    window.installEventFilter(this);
}

void MainWindowFiles::fillRecentMenu() {
    recentMenu_->clear();
    const QStringList archives = window_.settings().recentArchives(); // without the ones gone since
    for (qsizetype i = 0; i < archives.size(); ++i) {
        // "&1" to "&9" and "1&0": a digit picks the archive from the keyboard.
        const QString number = i < 9 ? QString("&%1").arg(i + 1) : QString("1&0");
        QAction* action = recentMenu_->addAction(number + "  " + QDir::toNativeSeparators(archives[i]));
        action->setObjectName(QString("recentArchiveAction%1").arg(i + 1));
        action->setData(archives[i]);
        const QString& path = archives[i];
        connect(action, &QAction::triggered, this, [this, path] { window_.openArchive(path.toStdString()); });
    }
    recentMenu_->setEnabled(!archives.isEmpty());
}

void MainWindowFiles::chooseExportFolder() {
    const QString shownFirst = QString::fromStdString(window_.exportFolder().string());
    const QString chosen = folderDialogHook
                               ? folderDialogHook(shownFirst)
                               : QFileDialog::getExistingDirectory(&window_, "Export folder", shownFirst);
    if (chosen.isEmpty())
        return; // Cancel keeps the folder as it was
    window_.settings().setChosenExportFolder(chosen);
    updateExportActions();
    showExportFolder();
}

void MainWindowFiles::exportBesideTheArchive() {
    window_.settings().setChosenExportFolder({});
    updateExportActions();
    showExportFolder();
}

void MainWindowFiles::updateExportActions() {
    exportBesideArchiveAction_->setEnabled(window_.settings().exportsGoToChosenFolder());
}

void MainWindowFiles::showExportFolder() {
    const QString folder = QString::fromStdString(window_.exportFolder().string());
    const QString written = "Bitmaps and the collage are written ";
    if (window_.settings().exportsGoToChosenFolder())
        window_.showStatus(written + "into " + folder);
    else if (window_.document().isOpen())
        window_.showStatus(written + "beside the archive, into " + folder);
    else
        window_.showStatus(written + "beside the archive; none is open, so for now into " + folder);
}

void MainWindowFiles::takeDroppedFile(const QString& path, bool onSecondaryView) {
    if (onSecondaryView && IsPictureFile(path))
        window_.openBitmap(path.toStdString());
    else
        window_.openArchive(path.toStdString());
}

bool MainWindowFiles::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DraggedFile(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = DraggedFile(drop->mimeData());
        if (path.isEmpty())
            return false;
        drop->acceptProposedAction();
        const PictureSurface* view = window_.controls().secondaryView;
        const QPoint inView = view->mapFrom(&window_, drop->position().toPoint());
        const bool onSecondaryView = view->isVisible() && view->rect().contains(inView);
        // Taken once the drop is over: a message box inside it would hold up the program
        // the file was dragged from.
        QTimer::singleShot(0, this,
                           [this, path, onSecondaryView] { takeDroppedFile(path, onSecondaryView); });
        return true;
    }
    case QEvent::Close:
        if (!window_.unsavedChanges().mayGoOn("closing the window")) {
            event->ignore(); // the window stays open, as it was
            return true;
        }
        if (window_.document().isModified())
            window_.document().discardEdits(); // the user chose so; a second close does not ask again
        window_.settings().setWindowGeometry(window_.saveGeometry());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dat
