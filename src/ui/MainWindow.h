#pragma once

#include "archive/EntryLookup.h"
#include "bitmap/CollagePlacement.h"
#include "ui/CurrentColour.h"
#include "ui/EditorDocument.h"
#include "ui/MainWindowControls.h"
#include "ui/views/CellEvent.h"

#include <QColor>
#include <QMainWindow>
#include <QPoint>
#include <QPointF>
#include <QPointer>

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollBar;
class QWheelEvent;

namespace dat {

class CollageWindow;
class EditorPrompts;
class EditorSettings;
class FileChooser;
class MainWindowFiles;
class PaletteWork;
class PictureSurface;
class PictureTransformActions;
class PictureView;
class SelectionCommands;
class ToolManager;
class UnsavedChangesGuard;
class ArchiveComparison;
class ModFolderApply;
class EntryActions;
class WorkspaceLayout;
class ExchangeCommands;

// The editor's main window: it lays out the controls over the editor's document, and its
// handlers read what the user chose, call the document and show what changed. Command
// handlers are where a core error becomes a message box.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Remembers what it remembers in the user's settings, and asks with Qt's dialogs.
    explicit MainWindow(QWidget* parent = nullptr);
    // ... in settings of its own (tests give it a temporary file), asking prompts, which
    // outlives the window.
    MainWindow(std::unique_ptr<EditorSettings> settings, EditorPrompts& prompts, QWidget* parent = nullptr);
    ~MainWindow() override;

    EditorSettings& settings() { return *settings_; }
    // Asks before an action would lose the secondary view's unsaved pixels.
    UnsavedChangesGuard& unsavedChanges() { return *unsavedChanges_; }
    // Where "Store as Bitmap", "Save all as bitmaps" and the collage's "Save" write: the
    // folder chosen with "Export folder...", else the open archive's.
    std::filesystem::path exportFolder() const;

    EditorDocument& document() { return document_; }
    const EditorDocument& document() const { return document_; }
    // The colour the tools paint with, which the colour boxes, swatch and grid show.
    CurrentColour& currentColour() { return currentColour_; }
    const CurrentColour& currentColour() const { return currentColour_; }

    // A message box with the program's title and an OK button.
    void showMessage(const QString& text);
    void showError(const std::exception& error);
    // Whether an archive is open; when none is, a message that says so, ending in
    // nothingDone ("nothing was written.").
    bool archiveIsOpen(const QString& nothingDone);

    // Shows the file chooser modally, listing the files ending in extension (".dat"); the
    // path chosen with "Load", nothing when it was cancelled.
    std::optional<std::filesystem::path> showChooser(const std::string& extension);

    // Opens path as "Open DAT file" does after its chooser: any file name. A file that is
    // refused (missing, not an ordinary file, not a readable archive) gets a message naming
    // it and the reason, and the archive open before stays open with its tables and views.
    bool openArchive(const std::string& path);

    // Takes path as "Open Bitmap" takes the file its chooser gave: kept for "Replace Image
    // with bmp", previewed in the secondary view when it is a bitmap.
    void openBitmap(const std::filesystem::path& chosen);

    // A line in the status bar: what a command did, or what paging landed on.
    void showStatus(const QString& text);
    QString statusText() const;

    // The picture a typed name selects for a command: the name is completed as every name
    // box completes it (CompleteEntryName), and the first or last entry bearing it is taken,
    // as the command needs. NoEntry, after a message that names it and ends in nothingDone, when
    // no archive is open or no picture bears the name.
    int pictureForCommand(const QString& typed, NameMatch match, const QString& nothingDone);
    // What stands at a position of the paging ring, for messages: "a palette, 2070 bytes";
    // position 0 is the index, position p entry p - 1.
    QString describeEntry(int position) const;
    // The open archive's full path, as messages name it.
    QString archiveFullPath() const;

    // Navigation and drawing.
    void showPrimaryImage();
    void showSecondaryImage();
    // Shows entry (an image) in the primary view; the reason when the view refused it.
    std::optional<std::string> showPrimaryEntry(int entry);
    // A status line when entry's chunk cannot stand for the picture its header claims.
    void warnOfUncoveredPicture(int entry);
    void IndexInfo(int entry);

    const MainWindowControls& controls() const { return controls_; }
    // The widget of a view, which owns its zoom, scrolling, paging position and drawing.
    PictureView& pictureView(EditorDocument::View view) const;
    int zoom() const; // the primary view's
    int secondaryZoom() const;
    int zoomOf(EditorDocument::View view) const;
    // Shows the view at zoom, keeping the picture point under `around` (viewport pixels;
    // the centre when none) where it is; decodeAgain: the primary view's entry is decoded
    // again, as "Zoom in" and "100%" do.
    void setViewZoom(EditorDocument::View view, int zoom, std::optional<QPointF> around = std::nullopt,
                     bool decodeAgain = false);
    // The position of the paging ring (0 the index, p entry p - 1) a view's "previous" and
    // "next" step from: the one stepped to or loaded last.
    int pagedEntry(EditorDocument::View view) const;
    void setPagedEntry(EditorDocument::View view, int entry);

    // The tools of the secondary view.
    ToolManager& tools() const { return *tools_; }
    // The window's two arrangements, the docks and the tool bars of the workspace.
    WorkspaceLayout& workspace() const { return *workspace_; }
    // Asks for a new colour for colour colourNumber of palette, as a double click on the
    // palette grid does, and writes it as one undo step.
    void editPaletteColour(int palette, int colourNumber);
    // The Palette menu and colour cycling, whose range the palette grid's selection may give.
    PaletteWork& paletteWork() { return *paletteWork_; }

    // --- Editing state (bitmaps, collage) ---
    std::filesystem::path bitmapPath; // chosen with "Open Bitmap"
    int collageCursor = 0;
    CollageLayout collageTiles;            // where the next tile goes; kept when the window closes
    QPointer<CollageWindow> collageWindow; // created on first use by "Append to Collage", gone when closed
    // Edit > Transform, which is given the secondary view's selection through it.
    PictureTransformActions& pictureTransforms() { return *transforms_; }
    // The entries' actions ("Add picture...", "Delete", ...), on the classic list's current row.
    EntryActions& entryActions() const { return *entryActions_; }
    // "Bitmap format", "Export all...", "Import all..." and "Export sprite sheet...".
    ExchangeCommands& exchange() { return *exchange_; }

public slots:
    // Menu.
    void onOpenDatFileClick();
    void onExitClick();
    void onImageMenuClick();

    // Navigation.
    void onLoadImageClick();         // load image
    void onLoadSecondImageClick();   // load 2nd image
    void onPrimaryPreviousClick();   // previous, primary
    void onPrimaryNextClick();       // next, primary
    void onSecondaryPreviousClick(); // previous, secondary
    void onSecondaryNextClick();     // next, secondary
    void onZoomInClick();            // Zoom in
    void onActualSizeClick();        // 100%

    // Colour picking.
    void onPrimaryCellPressed(const dat::CellEvent& event);
    void onPaletteGridPress(int buttons, double x, double y);

    // Editing commands: in MainWindowEditing.cpp, MainWindowWriting.cpp and
    // MainWindowBitmaps.cpp (connected in MainWindowLayout.cpp).
    void onSecondaryCellPressed(const dat::CellEvent& event);
    void onSecondaryCellMoved(const dat::CellEvent& event);
    void onSecondaryCellReleased(const dat::CellEvent& event);
    void onChangePaletteClick(); // Change: shows the palette list
    void onPaletteListClick(int row);
    void onEntryListClick(int row);
    void onSaveImageClick();         // Save Image
    void onFlipImageClick();         // flip image
    void onReplaceWithBitmapClick(); // Replace Image with bmp
    void onOpenBitmapFileClick();
    void onStoreAsBitmapClick();    // Store as Bitmap
    void onSaveAllAsBitmapsClick(); // Save all as bitmaps
    void onAppendToCollageClick();  // Append to Collage
    // Palettes (MainWindowPalettes.cpp).
    void onExportPaletteClick();
    void onImportPaletteClick();
    void onPaletteGridDoubleClick(int buttons, double x, double y);
    void undo(); // the last step: an edit of the secondary view or a write into the archive
    void redo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // prompts: nullptr for Qt's dialogs.
    MainWindow(std::unique_ptr<EditorSettings> settings, EditorPrompts* prompts, QWidget* parent);
    // "Save Image" for the picture the secondary view shows, whatever its name box holds.
    void saveShownSecondaryPicture();
    // The palette that "Export palette..." and "Import palette..." act on (the primary
    // picture's); -1, with a message shown, when there is none.
    int paletteForFileCommand();
    void buildLayout();
    // "Zoom in" and "100%": the new zoom, the view redrawn around the same centre point.
    void zoomTo(int zoom);
    void connectZoom();
    void buildMenu();
    void connectControls();
    void startUp();

    // One press of "previous" (-1) or "next" (+1) of a view: its ring position, name box and
    // the picture shown, which showPicture(entry) shows.
    void stepView(EditorDocument::View view, int step, QLineEdit* nameBox,
                  void (MainWindow::*showPicture)(int));
    // Shows image entry in the secondary view (a bitmap preview goes first).
    void showSecondaryEntry(int entry);
    // The primary view's entry shown, or the message why it cannot be.
    void showPrimaryPicture(int entry);
    int findImageEntry(const QString& typed) const;
    void fillEntryLists();
    // After an open: the secondary view shows the new archive's picture called name (the
    // one it showed before), or nothing, with a status line that says so.
    void showSecondaryOfOpenedArchive(const std::string& name);
    // The open archive's file, the program, and "*" while pixels are unsaved.
    void showTitle();
    void showHeaderBoxes(const std::optional<ImageHeader>& header, const QString& viewTitle);
    void showPickedColour(std::optional<int> colourIndex);
    // The grid of the current colour's palette, the current colour marked; from now on it
    // follows the current colour.
    void drawPaletteGrid();
    void connectCurrentColour();
    void connectTools();
    // Shortcuts of the menus, the Tools menu and paging by key (MainWindowKeys.cpp).
    void buildKeys();
    // The view PageUp and PageDown page: the one holding the keyboard focus, else the one
    // the pointer was over last.
    EditorDocument::View focusedView() const;
    // Edit menu: the tools by letter, the brush size and shape, the rectangle's filling.
    void buildToolMenu();
    void showBrushOutline();
    // What the views show when the document changes.
    void onPictureLoaded(EditorDocument::View view);
    void onArchiveWritten();
    void onOtherNamesKeptOldFile(const QString& notice);
    void onPaletteChanged(int entry);
    void buildPaletteActions();
    void buildEntryListMenu();
    // The workspace's entries table and palette grid joined to the commands (MainWindowPanels.cpp).
    void buildPanels();
    // A double click in the entries table: entry into the primary view, or the secondary one.
    void showActivatedEntry(int entry, bool secondary);
    void onPaletteColoursChanged(int palette);
    void onEntriesRenumbered(const std::vector<int>& newNumberOf);
    // Edit > Cut, Copy, Paste, Delete, Select all, Deselect and the selection's keys
    // (MainWindowSelection.cpp).
    void buildSelection();
    bool primaryPressSelects() const; // the selection tool is on: no colour is picked

    MainWindowControls controls_;
    EditorDocument document_;
    std::unique_ptr<EditorPrompts> ownPrompts_; // Qt's, when none was given
    EditorPrompts& prompts_;
    std::unique_ptr<EditorSettings> settings_;
    std::unique_ptr<UnsavedChangesGuard> unsavedChanges_;
    std::unique_ptr<MainWindowFiles> files_; // recent archives, the export folder, drops, the window's place
    EditorDocument::View activeView_ = EditorDocument::View::Primary; // the one the pointer was over last
    // The number last picked or typed into the colour box (none when that is no palette
    // index), and the palette it is a colour of.
    CurrentColour currentColour_;
    std::unique_ptr<ToolManager> tools_; // of the secondary view, chosen with the tool buttons
    bool paletteGridShown_ = false;      // drawn once a picture is in the primary view
    std::unique_ptr<PictureTransformActions> transforms_; // Edit > Transform
    std::unique_ptr<SelectionCommands> selectionCommands_;

    // File > "Compare with...".
    std::unique_ptr<ArchiveComparison> comparison_;
    // File > "Apply mod folder...".
    std::unique_ptr<ModFolderApply> modFolders_;
    EntryActions* entryActions_ = nullptr; // a child of the window
    WorkspaceLayout* workspace_ = nullptr;
    std::unique_ptr<PaletteWork> paletteWork_;
    std::unique_ptr<ExchangeCommands> exchange_;
};

} // namespace dat
