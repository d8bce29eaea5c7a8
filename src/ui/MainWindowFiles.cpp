#include "ui/MainWindowFiles.h"
#include "ui/NamedActions.h"

#include "ui/EditorDocument.h"
#include "ui/EditorPrompts.h"
#include "ui/EditorSettings.h"
#include "ui/UnsavedChangesGuard.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <utility>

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

MainWindowFiles::MainWindowFiles(EditorDocument& document, EditorSettings& settings, EditorPrompts& prompts,
                                 UnsavedChangesGuard& unsavedChanges, FileDealingsSite site)
    : document_(document), settings_(settings), prompts_(prompts), unsavedChanges_(unsavedChanges),
      site_(std::move(site)) {
    QMenu* fileMenu = &site_.fileMenu;
    recentMenu_ = new QMenu("Open Recent", fileMenu);
    recentMenu_->setObjectName("recentMenu");
    fileMenu->insertMenu(&site_.recentGoesBefore, recentMenu_);
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindowFiles::fillRecentMenu);

    exportFolderAction_ = NewNamedAction(fileMenu, "Export folder...", "exportFolderAction");
    exportBesideArchiveAction_ =
        NewNamedAction(fileMenu, "Export Beside the Archive", "exportBesideArchiveAction");
    fileMenu->insertActions(&site_.exportsGoBefore, {exportFolderAction_, exportBesideArchiveAction_});
    fileMenu->insertSeparator(&site_.exportsGoBefore);
    connect(exportFolderAction_, &QAction::triggered, this, &MainWindowFiles::chooseExportFolder);
    connect(exportBesideArchiveAction_, &QAction::triggered, this, &MainWindowFiles::exportBesideTheArchive);
    // The chosen folder may have gone, or come back, since: looked at again each time.
    connect(fileMenu, &QMenu::aboutToShow, this, &MainWindowFiles::updateExportActions);
    updateExportActions();

    // Every archive opened, by whichever way, goes first in the list.
    connect(&document_, &EditorDocument::archiveOpened, this, [this] {
        settings_.addRecentArchive(QString::fromStdString(document_.archivePath().string()));
        fillRecentMenu();
    });
    fillRecentMenu();

    site_.window.restoreGeometry(settings_.windowGeometry());
    site_.window.setAcceptDrops(true); // drops on any control reach the window
    site_.window.installEventFilter(this);
}

QString MainWindowFiles::exportFolder() const {
    return settings_.exportFolder(QString::fromStdString(document_.archivePath().string()));
}

void MainWindowFiles::fillRecentMenu() {
    recentMenu_->clear();
    const QStringList archives = settings_.recentArchives(); // without the ones gone since
    for (qsizetype i = 0; i < archives.size(); ++i) {
        // "&1" to "&9" and "1&0": a digit picks the archive from the keyboard.
        const QString number = i < 9 ? QString("&%1").arg(i + 1) : QString("1&0");
        QAction* action = recentMenu_->addAction(number + "  " + QDir::toNativeSeparators(archives[i]));
        action->setObjectName(QString("recentArchiveAction%1").arg(i + 1));
        action->setData(archives[i]);
        const QString& path = archives[i];
        connect(action, &QAction::triggered, this, [this, path] { site_.openArchive(path.toStdString()); });
    }
    recentMenu_->setEnabled(!archives.isEmpty());
}

void MainWindowFiles::chooseExportFolder() {
    const QString chosen = prompts_.askForFolder("Export folder", exportFolder());
    if (chosen.isEmpty())
        return; // Cancel keeps the folder as it was
    settings_.setChosenExportFolder(chosen);
    updateExportActions();
    showExportFolder();
}

void MainWindowFiles::exportBesideTheArchive() {
    settings_.setChosenExportFolder({});
    updateExportActions();
    showExportFolder();
}

void MainWindowFiles::updateExportActions() {
    exportBesideArchiveAction_->setEnabled(settings_.exportsGoToChosenFolder());
}

void MainWindowFiles::showExportFolder() {
    const QString folder = exportFolder();
    const QString written = "Bitmaps and the collage are written ";
    if (settings_.exportsGoToChosenFolder())
        site_.showStatus(written + "into " + folder);
    else if (document_.isOpen())
        site_.showStatus(written + "beside the archive, into " + folder);
    else
        site_.showStatus(written + "beside the archive; none is open, so for now into " + folder);
}

void MainWindowFiles::takeDroppedFile(const QString& path, bool onSecondaryView) {
    if (onSecondaryView && IsPictureFile(path))
        site_.openBitmap(path.toStdString());
    else
        site_.openArchive(path.toStdString());
}

bool MainWindowFiles::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &site_.window)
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
        const QWidget& view = site_.secondaryView;
        const QPoint inView = view.mapFrom(&site_.window, drop->position().toPoint());
        const bool onSecondaryView = view.isVisible() && view.rect().contains(inView);
        // Taken once the drop is over: a message box inside it would hold up the program
        // the file was dragged from.
        QTimer::singleShot(0, this,
                           [this, path, onSecondaryView] { takeDroppedFile(path, onSecondaryView); });
        return true;
    }
    case QEvent::Close:
        if (!unsavedChanges_.mayGoOn("closing the window")) {
            event->ignore(); // the window stays open, as it was
            return true;
        }
        if (document_.isModified())
            document_.discardEdits(); // the user chose so; a second close does not ask again
        settings_.setWindowGeometry(site_.window.saveGeometry());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dat
