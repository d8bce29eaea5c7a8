/*
 * Builds the main window, keeps its title current, and handles the Image and Exit commands and the
 * events that cut across its controls. The constructor lays out the controls first, then creates
 * the helper objects that take references to the document, the prompts, the settings and those
 * controls, so its order matters. Messages, error reports and the final exit all go through
 * prompts_, either the one given or the window's own. The event filter routes undo keys, records
 * which view the pointer used last and closes the picture list.
 */
#include "ui/MainWindow.h"

#include "ui/ArchiveComparison.h"
#include "ui/EditorPrompts.h"
#include "ui/EditorSettings.h"
#include "ui/ExchangeCommands.h"
#include "ui/MainWindowFiles.h"
#include "ui/ModFolderApply.h"
#include "ui/PictureSelection.h"
#include "ui/PictureTransformActions.h"
#include "ui/QtEditorPrompts.h"
#include "ui/SelectionCommands.h"
#include "ui/UnsavedChangesGuard.h"
#include "ui/palette/PaletteWork.h"
#include "ui/tools/ToolManager.h"
#include "ui/views/PictureCanvas.h"
#include "ui/widgets/PictureSurface.h"
#include "ui/workspace/WorkspaceLayout.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace dat {

namespace {
const QString ProgramTitle = QStringLiteral("Veskard dat file editor 4.1 by Tesmorin");
}

// The nullptr picks the private constructor, since it cannot bind to a reference; that one then
// makes Qt's dialogs.
MainWindow::MainWindow(QWidget* parent) : MainWindow(std::make_unique<EditorSettings>(), nullptr, parent) {}

MainWindow::MainWindow(std::unique_ptr<EditorSettings> settings, EditorPrompts& prompts, QWidget* parent)
    : MainWindow(std::move(settings), &prompts, parent) {}

// Members are initialised in the order the class declares them, not as listed here. ownPrompts_
// must stay declared before prompts_, which binds to *ownPrompts_ when no prompts are given.
MainWindow::MainWindow(std::unique_ptr<EditorSettings> settings, EditorPrompts* prompts, QWidget* parent)
    : QMainWindow(parent),
      ownPrompts_(prompts != nullptr ? nullptr : std::make_unique<QtEditorPrompts>(*this, ProgramTitle)),
      prompts_(prompts != nullptr ? *prompts : *ownPrompts_), settings_(std::move(settings)) {
    setObjectName("mainWindow");
    setWindowTitle(ProgramTitle);
    // The layout's captions were measured in a small, narrow sans-serif face.
    QFont font = this->font();
    font.setFamilies(
        {"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans", "Helvetica"});
    // A size in pixels does not grow with the screen's DPI, as one in points would, so captions
    // keep the proportions the layout expects.
    font.setPixelSize(11);
    // Set before buildLayout, so that the controls made there inherit this font from the start.
    setFont(font);
    buildLayout();
    startUp();
    // Only the central widget's surplus over its minimum is taken off afterwards, which leaves
    // room for the menu and bars: a window of 820 x 660 whose centre is 800 x 600 with a minimum
    // of 780 x 590 becomes 800 x 650.
    adjustSize();
    // Opens at the laid-out size, which is also the smallest.
    resize(size() - (centralWidget()->size() - centralWidget()->minimumSize()));
    unsavedChanges_ = std::make_unique<UnsavedChangesGuard>(
        document_, prompts_, controls_.secondaryViewLabel->text(), [this] { saveShownSecondaryPicture(); });
    // Holds references to the settings and the guard, so both must exist by now; being declared
    // after them, it is also destroyed before them.
    files_ = std::make_unique<MainWindowFiles>(
        document_, *settings_, prompts_, *unsavedChanges_,
        FileDealingsSite{*this, *controls_.fileMenu, *controls_.openBitmapAction, *controls_.exitAction,
                         *controls_.secondaryView,
                         [this](const std::string& path) { return openArchive(path); },
                         [this](const std::filesystem::path& path) { openBitmap(path); },
                         [this](const QString& text) { showStatus(text); }});
    exchange_ = std::make_unique<ExchangeCommands>(*this, prompts_);
    connect(&document_, &EditorDocument::archiveOpened, this, &MainWindow::showTitle);
    connect(&document_, &EditorDocument::modifiedChanged, this, &MainWindow::showTitle);
    transforms_ = std::make_unique<PictureTransformActions>(
        document_, prompts_,
        PictureTransformSite{*this, *controls_.editMenu, *controls_.secondaryViewport, tools_->options(),
                             controls_.secondaryViewLabel->text(),
                             [this](const QString& text) { showStatus(text); }});
    // "Crop to selection" takes the secondary view's selection, and is enabled while there is one.
    PictureSelection& selection = tools_->selection();
    // The provider asks for the selection at each call instead of keeping a copy, so a command
    // gets the cells selected at that moment.
    transforms_->setSelectionProvider(
        [&selection] { return selection.selectedCells(EditorDocument::View::Secondary); });
    connect(&selection, &PictureSelection::changed, this, [this] { transforms_->updateActions(); });
    comparison_ = std::make_unique<ArchiveComparison>(*this, prompts_);
    modFolders_ = std::make_unique<ModFolderApply>(*this, prompts_);
    workspace_ = new WorkspaceLayout(*this, *settings_, prompts_);
    paletteWork_ = std::make_unique<PaletteWork>(*this, prompts_);
    // Comes last because it joins the workspace's panels to commands made above.
    buildPanels();
}

// Reads the document afresh and takes nothing from the signals, so both can share it. With edits
// pending in /mods/a.dat the title starts "*a.dat - "; with no archive path it is the program's
// title alone.
void MainWindow::showTitle() {
    const std::filesystem::path& archive = document_.archivePath();
    const QString named = archive.empty()
                              ? ProgramTitle
                              : QString::fromStdString(archive.filename().string()) + " - " + ProgramTitle;
    setWindowTitle(document_.isModified() ? "*" + named : named);
}

// The body runs before any member is destroyed, so the document and its helpers are still whole
// when the files are closed.
MainWindow::~MainWindow() {
    document_.closeFiles();
}

std::filesystem::path MainWindow::exportFolder() const {
    return settings_->exportFolder(QString::fromStdString(document_.archivePath().string())).toStdString();
}

// Needs the name boxes from buildLayout. A command used before anything is typed works on this
// name.
void MainWindow::startUp() {
    controls_.primaryNameBox->setText("u000");
    controls_.secondaryNameBox->setText("u000");
}

void MainWindow::zoomTo(int zoom) {
    setViewZoom(EditorDocument::View::Primary, zoom, std::nullopt, true);
}

void MainWindow::showMessage(const QString& text) {
    prompts_.showMessage(text);
}

void MainWindow::showError(const std::exception& error) {
    showMessage(QString::fromStdString(error.what()));
}

// Callers return at once on false, without a message of their own. nothingDone completes the
// sentence after the semicolon, so it starts in lower case and brings its own full stop.
bool MainWindow::archiveIsOpen(const QString& nothingDone) {
    if (document_.isOpen())
        return true;
    showMessage("No archive is open: open one with \"Open DAT file\" first; " + nothingDone);
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        qobject_cast<QLineEdit*>(watched)) {
        // The boxes would keep Ctrl+Z and its kin for their own text: undo and redo act on
        // the picture wherever the keyboard focus is, and with nothing to undo they do nothing.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key and modifiers form a sequence of one chord, so only single-chord shortcuts can
        // match.
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* action : {controls_.undoAction, controls_.redoAction})
            for (const QKeySequence& shortcut : action->shortcuts())
                if (shortcut == pressed) {
                    // An ignored ShortcutOverride tells Qt to go on and match the key against the
                    // actions' shortcuts. Returning true as well keeps the box from seeing the
                    // event and claiming the key.
                    event->ignore();
                    return true;
                }
    }
    // Leaving a view is not handled, so activeView_ keeps the last one entered or pressed while
    // the pointer is elsewhere.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseButtonPress) {
        if (watched == controls_.primaryViewportClient)
            activeView_ = EditorDocument::View::Primary;
        else if (watched == controls_.secondaryViewportClient)
            activeView_ = EditorDocument::View::Secondary;
    }
    if (watched == centralWidget() && event->type() == QEvent::MouseButtonPress) {
        centralWidget()->setFocus(Qt::MouseFocusReason); // out of a name box
        controls_.entryList->hide();
        update();
        centralWidget()->update();
    }
    // Noting the view and closing the list consume nothing: the event still goes on to its widget
    // unless the base class stops it.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::onImageMenuClick() {
    QListWidget* list = controls_.entryList;
    // isHidden looks at the list's own state, where isVisible would also be false while the window
    // itself is not shown.
    if (!list->isHidden()) {
        list->hide(); // "Image" again closes it
        return;
    }
    list->show();
    list->raise();
    list->setFocus(Qt::OtherFocusReason); // the arrow keys and Escape reach it at once
}

void MainWindow::onExitClick() {
    if (!unsavedChanges_->mayGoOn("ending the editor"))
        return;
    // mayGoOn can return true with edits still pending, so the state is tested again.
    if (document_.isModified())
        document_.discardEdits(); // the user chose so: closing the window does not ask again
    // Closed here because whether exitProgram leads to the destructor depends on the prompts in
    // use.
    document_.closeFiles();
    prompts_.exitProgram();
}

} // namespace dat
