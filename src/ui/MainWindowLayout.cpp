// The main window's controls: one table says where each stands and what it says, and
// connectControls which handler each event reaches. Positions are in twips of the
// window's inner area below the menu bar (of the container, for the three inside one).
#include "ui/MainWindow.h"
#include "ui/NamedActions.h"

#include "image/ZoomedRender.h"
#include "ui/AboutBox.h"
#include "ui/PointerReadout.h"
#include "ui/Twips.h"
#include "ui/ViewZoom.h"
#include "ui/WindowGrowth.h"
#include "ui/views/PictureCanvas.h"
#include "ui/views/PictureView.h"
#include "ui/widgets/CommandButton.h"
#include "ui/widgets/PictureSurface.h"

#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QUndoStack>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace dat {

namespace {

// Inner size of the window: 11805 twips across; down to a little below the lowest
// control ("Change", ending at 7095 twips), so everything fits under the menu bar.
constexpr int ClientWidthTwips = 11805;
// The lowest control ends at 6840 + 255 = 7095 twips, which leaves 135 twips free below it. A row
// that ends beyond 7230 is cut off by the client widget, so a lower control needs a larger value
// here.
constexpr int ClientHeightTwips = 7230;
// In pixels, unlike the table's twips. MakeControl gives it to framed surfaces and then reads it
// back from the parent surface, so changing it also moves and shrinks what lies inside a frame.
constexpr int SurfaceBorder = 2; // the sunken frame of the bordered picture surfaces

enum class Kind {
    Button,        // a command button whose caption wraps
    TextBox,       // caption: the grey hint it shows while empty
    Label,         // sized to its caption: only left and top count
    FixedLabel,    // a caption at the bottom left of its rectangle (the header row's)
    Surface,       // a picture surface without a frame
    FramedSurface, // ... with a sunken frame
    PrimaryView,   // a picture view (its frame), which makes its inner area and its canvas
    SecondaryView,
    VerticalBar,
    HorizontalBar,
    List,
    ZoomBox, // the zoom steps and "Fit"
};

// Left-out fields count as zero. Self-sizing labels therefore give just left and top, and a row
// whose place does not come from the table gives {}.
struct Twips {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Puts a made widget into its member of MainWindowControls.
using Bind = void (*)(MainWindowControls&, QWidget*);
// The member is a template argument, so every instance is an ordinary function with the same
// signature and can stand in the table as a Bind. The downcast is unchecked: a List row bound to a
// label member would compile, and using that member later would be undefined behaviour.
template <auto Member> void BindTo(MainWindowControls& controls, QWidget* widget) {
    using Pointer = std::remove_reference_t<decltype(controls.*Member)>;
    controls.*Member = static_cast<Pointer>(widget);
}
// The counterpart of BindTo for members that are arrays of pointers. BindAt<&C::headerBoxes, 3>
// stores the widget in headerBoxes[3], the palette box. The index is not checked against the
// array's size, so it has to be kept below it by hand.
template <auto Member, size_t Index> void BindAt(MainWindowControls& controls, QWidget* widget) {
    using Pointer = typename std::remove_reference_t<decltype(controls.*Member)>::value_type;
    (controls.*Member)[Index] = static_cast<Pointer>(widget);
}

// Rows are filled by position. The last two fields have defaults, so most rows end at bind; a row
// that needs a parent but no tool tip must still write "" for the tip.
struct ControlRow {
    // Selects both the widget class and how the rectangle is read: labels ignore the size, and an
    // Area ignores the whole rectangle.
    Kind kind;
    // Also the key by which later rows find their container, so it has to be unique: a second row
    // of the same name would take the first one's place in the lookup.
    const char* name; // the object name, as the member is called
    // Used by buttons, text boxes and both sorts of label. The other kinds ignore it, hence the ""
    // in their rows.
    const char* caption;
    Twips twips;
    Bind bind;
    // Must not be null, here or in parent: both are tested by reading their first character.
    const char* toolTip = "";
    const char* parent = ""; // the object name of the container; "" the window's inner area
};

using C = MainWindowControls;

// Every control of the window, in the order they are made (later ones lie on top).
const ControlRow Controls[] = {
    // Primary view.
    {Kind::Label, "primaryViewLabel", "Picture Box #1", {1800, 360}, &BindTo<&C::primaryViewLabel>},
    {Kind::Button,
     "primaryPreviousButton",
     "previous",
     {960, 720, 735, 435},
     &BindTo<&C::primaryPreviousButton>},
    {Kind::TextBox, "primaryNameBox", "entry name", {1680, 720, 975, 375}, &BindTo<&C::primaryNameBox>},
    {Kind::Button, "primaryNextButton", "next", {2640, 720, 675, 435}, &BindTo<&C::primaryNextButton>},
    {Kind::PrimaryView, "primaryViewport", "", {240, 1200, 3735, 3135}, &BindTo<&C::primaryViewport>},
    {Kind::VerticalBar, "primaryVerticalBar", "", {3960, 1200, 200, 3135}, &BindTo<&C::primaryVerticalBar>},
    {Kind::HorizontalBar,
     "primaryHorizontalBar",
     "",
     {240, 4320, 3735, 200},
     &BindTo<&C::primaryHorizontalBar>},
    {Kind::Button, "loadImageButton", "load image", {600, 4560, 735, 615}, &BindTo<&C::loadImageButton>},
    {Kind::Button, "flipImageButton", "flip image", {1320, 4560, 735, 615}, &BindTo<&C::flipImageButton>},
    {Kind::Button, "zoomInButton", "Zoom in", {2040, 4560, 735, 615}, &BindTo<&C::zoomInButton>},
    {Kind::Button, "actualSizeButton", "100%", {2760, 4560, 735, 615}, &BindTo<&C::actualSizeButton>},
    {Kind::Button,
     "appendToCollageButton",
     "Append to Collage",
     {600, 5160, 735, 615},
     &BindTo<&C::appendToCollageButton>},
    {Kind::Button,
     "storeAsBitmapButton",
     "Store as Bitmap",
     {1320, 5160, 735, 615},
     &BindTo<&C::storeAsBitmapButton>},
    {Kind::Button,
     "saveAllAsBitmapsButton",
     "Save all as bitmaps",
     {2040, 5160, 735, 615},
     &BindTo<&C::saveAllAsBitmapsButton>},
    {Kind::ZoomBox, "primaryZoomBox", "", {3360, 720, 600, 375}, &BindTo<&C::primaryZoomBox>},

    // Colour area.
    {Kind::FramedSurface, "colourSwatch", "", {5640, 1320, 375, 375}, &BindTo<&C::colourSwatch>},
    {Kind::Label, "colourNumberLabel", "Colour #", {4800, 1800}, &BindTo<&C::colourNumberLabel>},
    {Kind::TextBox, "colourNumberBox", "colour", {5520, 1800, 615, 285}, &BindTo<&C::colourNumberBox>},
    {Kind::FramedSurface, "paletteGrid", "", {4800, 2160, 2242, 2250}, &BindTo<&C::paletteGrid>},
    {Kind::List, "paletteList", "", {480, 120, 975, 1815}, &BindTo<&C::paletteList>, "", "paletteGrid"},
    {Kind::TextBox, "redBox", "red", {4920, 4440, 615, 285}, &BindTo<&C::redBox>},
    {Kind::TextBox, "greenBox", "green", {5640, 4440, 615, 285}, &BindTo<&C::greenBox>},
    {Kind::TextBox, "blueBox", "blue", {6360, 4440, 615, 285}, &BindTo<&C::blueBox>},
    {Kind::Label, "rgbLabel", "R/G/B values", {5400, 4920}, &BindTo<&C::rgbLabel>},
    {Kind::Button,
     "replaceWithBitmapButton",
     "Replace Image with bmp",
     {6840, 1200, 855, 615},
     &BindTo<&C::replaceWithBitmapButton>},
    {Kind::Button, "changePaletteButton", "Change", {3120, 6840, 735, 255}, &BindTo<&C::changePaletteButton>},

    // Secondary view.
    {Kind::Label, "secondaryViewLabel", "Picture Box # 2", {9000, 360}, &BindTo<&C::secondaryViewLabel>},
    {Kind::Button,
     "secondaryPreviousButton",
     "previous",
     {8400, 720, 735, 435},
     &BindTo<&C::secondaryPreviousButton>},
    {Kind::TextBox, "secondaryNameBox", "entry name", {9120, 720, 975, 375}, &BindTo<&C::secondaryNameBox>},
    {Kind::Button, "secondaryNextButton", "next", {10080, 720, 735, 435}, &BindTo<&C::secondaryNextButton>},
    {Kind::SecondaryView, "secondaryViewport", "", {7800, 1200, 3735, 3135}, &BindTo<&C::secondaryViewport>},
    {Kind::VerticalBar,
     "secondaryVerticalBar",
     "",
     {11535, 1200, 200, 3135},
     &BindTo<&C::secondaryVerticalBar>},
    // Over the viewport's bottom edge: the view takes it there.
    {Kind::HorizontalBar, "secondaryHorizontalBar", "", {}, &BindTo<&C::secondaryHorizontalBar>},
    {Kind::ZoomBox, "secondaryZoomBox", "", {10860, 720, 675, 375}, &BindTo<&C::secondaryZoomBox>},
    {Kind::Button,
     "loadSecondImageButton",
     "load 2nd image",
     {8280, 4440, 735, 615},
     &BindTo<&C::loadSecondImageButton>,
     "Load Second ICON into Right window."},
    {Kind::Button,
     "saveImageButton",
     "Save Image",
     {9000, 4440, 735, 615},
     &BindTo<&C::saveImageButton>,
     "Replace Image in File with Image in this Box."},
    {Kind::Button,
     "penPointButton",
     "Pen point",
     {9720, 4440, 735, 615},
     &BindTo<&C::penPointButton>,
     "Editing Pen"},
    {Kind::Button,
     "replaceColourButton",
     "Replace Color",
     {10440, 4440, 735, 615},
     &BindTo<&C::replaceColourButton>},
    {Kind::Button,
     "fillButton",
     "Fill",
     {10440, 5160, 735, 435},
     &BindTo<&C::fillButton>,
     "Fill the area of one colour under the pointer"},
    {Kind::Label, "penColourLabel", "Colour #", {8760, 5280}, &BindTo<&C::penColourLabel>},
    {Kind::TextBox, "penColourBox", "pixel", {9480, 5280, 615, 285}, &BindTo<&C::penColourBox>},

    // Header row: each caption above its box.
    {Kind::FixedLabel, "headerTagLabel", "Header", {480, 6360, 615, 255}, &BindAt<&C::headerLabels, 0>},
    {Kind::TextBox, "headerTagBox", "tag", {480, 6600, 495, 285}, &BindAt<&C::headerBoxes, 0>},
    {Kind::FixedLabel, "headerSizeLabel", "Size", {1440, 6360, 495, 255}, &BindAt<&C::headerLabels, 1>},
    {Kind::TextBox, "headerSizeBox", "size", {1080, 6600, 1335, 285}, &BindAt<&C::headerBoxes, 1>},
    {Kind::FixedLabel, "headerNameLabel", "Name", {2400, 6360, 615, 255}, &BindAt<&C::headerLabels, 2>},
    {Kind::TextBox, "headerNameBox", "name", {2400, 6600, 735, 285}, &BindAt<&C::headerBoxes, 2>},
    {Kind::FixedLabel,
     "headerPaletteLabel",
     "Palette ",
     {3120, 6360, 615, 255},
     &BindAt<&C::headerLabels, 3>},
    {Kind::TextBox, "headerPaletteBox", "palette", {3120, 6600, 735, 285}, &BindAt<&C::headerBoxes, 3>},
    {Kind::FixedLabel, "headerFlag1Label", "flag 1", {3840, 6360, 495, 255}, &BindAt<&C::headerLabels, 4>},
    {Kind::TextBox, "headerFlag1Box", "flag", {3840, 6600, 495, 285}, &BindAt<&C::headerBoxes, 4>},
    {Kind::FixedLabel, "headerFlag2Label", "flag 2", {4320, 6360, 495, 255}, &BindAt<&C::headerLabels, 5>},
    {Kind::TextBox, "headerFlag2Box", "flag", {4320, 6600, 495, 285}, &BindAt<&C::headerBoxes, 5>},
    {Kind::FixedLabel, "headerFlag3Label", "flag 3", {4800, 6360, 495, 255}, &BindAt<&C::headerLabels, 6>},
    {Kind::TextBox, "headerFlag3Box", "flag", {4800, 6600, 495, 285}, &BindAt<&C::headerBoxes, 6>},
    {Kind::FixedLabel, "headerFlag4Label", "flag 4", {5280, 6360, 495, 255}, &BindAt<&C::headerLabels, 7>},
    {Kind::TextBox, "headerFlag4Box", "flag", {5280, 6600, 495, 285}, &BindAt<&C::headerBoxes, 7>},
    {Kind::FixedLabel, "headerWidthLabel", "Width", {6000, 6360, 495, 255}, &BindAt<&C::headerLabels, 8>},
    {Kind::TextBox, "headerWidthBox", "width", {5760, 6600, 975, 285}, &BindAt<&C::headerBoxes, 8>},
    {Kind::FixedLabel, "headerHeightLabel", "Height", {6960, 6360, 495, 255}, &BindAt<&C::headerLabels, 9>},
    {Kind::TextBox, "headerHeightBox", "height", {6720, 6600, 1095, 285}, &BindAt<&C::headerBoxes, 9>},
    // Either view's decoding fills the header row: this says which one did last.
    {Kind::Label, "headerViewLabel", "", {480, 6120}, &BindTo<&C::headerViewLabel>},

    // Index information: each value label sizes itself, the next starts 2 pixels after it;
    // empty until a picture is shown.
    {Kind::Label, "indexInfoLabel", "Index Info ", {8520, 6120}, &BindTo<&C::indexInfoLabel>},
    {Kind::Label, "indexNameHeading", "Name", {8520, 6480}, &BindAt<&C::indexHeadingLabels, 0>},
    {Kind::Label, "indexNameValue", "", {8520, 6720}, &BindAt<&C::indexValueLabels, 0>},
    {Kind::Label, "indexOffsetHeading", "Addr", {9240, 6480}, &BindAt<&C::indexHeadingLabels, 1>},
    {Kind::Label, "indexOffsetValue", "", {9240, 6720}, &BindAt<&C::indexValueLabels, 1>},
    {Kind::Label, "indexLengthHeading", "Size", {9960, 6480}, &BindAt<&C::indexHeadingLabels, 2>},
    {Kind::Label, "indexLengthValue", "", {9960, 6720}, &BindAt<&C::indexValueLabels, 2>},

    // The entry list lies over the primary view when shown, clear of its name box and buttons.
    {Kind::List, "entryList", "", {480, 1200, 1215, 3135}, &BindTo<&C::entryList>},
};

QWidget* MakeControl(const ControlRow& row, QWidget* parent, EditorDocument& document) {
    const QRect twips = TwipsRect(row.twips.left, row.twips.top, row.twips.width, row.twips.height);
    // Inside a framed surface, positions start inside the frame.
    int inset = 0;
    if (const auto* frame = qobject_cast<PictureSurface*>(parent))
        inset = frame->borderWidth();
    const QRect rect = twips.translated(inset, inset);
    QWidget* widget = nullptr;
    switch (row.kind) {
    case Kind::Button: {
        auto* button = new CommandButton(row.caption, parent);
        button->setGeometry(rect);
        button->setFocusPolicy(Qt::TabFocus);
        widget = button;
        break;
    }
    case Kind::TextBox: {
        auto* box = new QLineEdit(parent);
        box->setPlaceholderText(row.caption);
        box->setGeometry(rect);
        widget = box;
        break;
    }
    case Kind::Label: {
        auto* label = new QLabel(row.caption, parent);
        label->move(rect.topLeft());
        label->adjustSize();
        widget = label;
        break;
    }
    case Kind::FixedLabel: {
        auto* label = new QLabel(row.caption, parent);
        label->setGeometry(rect);
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        widget = label;
        break;
    }
    case Kind::Surface:
    case Kind::FramedSurface: {
        auto* surface = new PictureSurface(parent);
        surface->setBorderWidth(row.kind == Kind::FramedSurface ? SurfaceBorder : 0);
        surface->setBackgroundColour(QColor::fromRgb(ViewBackgroundArgb));
        surface->setOuterGeometry(rect.x(), rect.y(), rect.width(), rect.height());
        widget = surface;
        break;
    }
    case Kind::PrimaryView:
    case Kind::SecondaryView: {
        auto* view = new PictureView(document,
                                     row.kind == Kind::PrimaryView ? EditorDocument::View::Primary
                                                                   : EditorDocument::View::Secondary,
                                     parent);
        view->setGeometry(rect);
        view->redraw(); // empty, at its size: a hidden view has no resize event yet
        widget = view;
        break;
    }
    case Kind::VerticalBar:
    case Kind::HorizontalBar:
        widget = new QScrollBar(row.kind == Kind::VerticalBar ? Qt::Vertical : Qt::Horizontal, parent);
        widget->setGeometry(rect);
        break;
    case Kind::List:
        widget = new QListWidget(parent);
        widget->setGeometry(rect);
        break;
    case Kind::ZoomBox: {
        auto* box = new QComboBox(parent);
        for (int step : ZoomSteps)
            box->addItem(QString("%1x").arg(step), step);
        box->addItem("Fit", 0);
        box->setGeometry(rect);
        box->setFocusPolicy(Qt::TabFocus);
        widget = box;
        break;
    }
    }
    widget->setObjectName(row.name);
    if (*row.toolTip != '\0')
        widget->setToolTip(row.toolTip);
    return widget;
}

} // namespace

void MainWindow::buildLayout() {
    auto* client = new QWidget(this);
    client->setObjectName("mainWindowClient");
    client->setFocusPolicy(Qt::ClickFocus); // a click on the bare window leaves the boxes
    statusBar()->setObjectName("statusBar");
    client->resize(TwipsToPixels(ClientWidthTwips), TwipsToPixels(ClientHeightTwips));
    client->installEventFilter(this); // a click on the bare window hides the entry list
    setCentralWidget(client);

    std::map<std::string, QWidget*> made;
    for (const ControlRow& row : Controls) {
        QWidget* parent = *row.parent == '\0' ? client : made.at(row.parent);
        QWidget* widget = MakeControl(row, parent, document_);
        made[row.name] = widget;
        row.bind(controls_, widget);
    }
    MainWindowControls& c = controls_;
    // Each view's inner area and canvas carry the names of the controls they were.
    c.primaryViewportClient = c.primaryViewport->viewport();
    c.primaryViewportClient->setObjectName("primaryViewportClient");
    c.primaryView = &c.primaryViewport->canvas();
    c.primaryView->setObjectName("primaryView");
    c.secondaryViewportClient = c.secondaryViewport->viewport();
    c.secondaryViewportClient->setObjectName("secondaryViewportClient");
    c.secondaryView = &c.secondaryViewport->canvas();
    c.secondaryView->setObjectName("secondaryView");
    for (QScrollBar* bar : {c.primaryHorizontalBar, c.primaryVerticalBar}) {
        bar->setSingleStep(50);
        bar->setPageStep(200);
        // The view follows a dragged thumb only when it is released.
        bar->setTracking(false);
    }
    c.primaryViewport->useScrollBars(c.primaryHorizontalBar, c.primaryVerticalBar, false, true);
    c.secondaryViewport->useScrollBars(c.secondaryHorizontalBar, c.secondaryVerticalBar, true, true);
    // The laid-out size is the smallest; the views take what the window grows by, and the
    // header row, the colour area and the index information each move as one.
    std::vector<QWidget*> headerRow{c.headerViewLabel, c.changePaletteButton};
    headerRow.insert(headerRow.end(), c.headerLabels.begin(), c.headerLabels.end());
    headerRow.insert(headerRow.end(), c.headerBoxes.begin(), c.headerBoxes.end());
    const std::vector<QWidget*> colourArea{
        c.colourSwatch, c.colourNumberLabel, c.colourNumberBox,        c.paletteGrid, c.redBox, c.greenBox,
        c.blueBox,      c.rgbLabel,          c.replaceWithBitmapButton};
    std::vector<QWidget*> indexInformation{c.indexInfoLabel};
    indexInformation.insert(indexInformation.end(), c.indexHeadingLabels.begin(), c.indexHeadingLabels.end());
    indexInformation.insert(indexInformation.end(), c.indexValueLabels.begin(), c.indexValueLabels.end());
    auto* growth =
        new WindowGrowth(client, {c.primaryViewport, nullptr, c.primaryVerticalBar, c.primaryHorizontalBar},
                         {c.secondaryViewport, nullptr, c.secondaryVerticalBar, nullptr},
                         {headerRow, colourArea, indexInformation});
    connect(growth, &WindowGrowth::viewportsResized, this, [this] {
        // The entry list keeps to the primary view's height.
        controls_.entryList->resize(controls_.entryList->width(), controls_.primaryViewport->height());
    });
    c.entryList->hide();
    c.entryList->raise();
    // Escape closes the entry list; the shortcut lives only while the list is shown.
    new QShortcut(QKeySequence(Qt::Key_Escape), c.entryList, [list = c.entryList] { list->hide(); });
    c.paletteList->hide();

    buildMenu();
    buildPaletteActions();
    buildEntryListMenu();
    connectControls();
    buildKeys();
    new PointerReadout(*statusBar(), document_, *c.primaryViewport, *c.secondaryViewport);
    buildSelection();
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->installEventFilter(this); // undo and redo reach the picture from every box
}

// Makes the menus and stores most of their actions in controls_; apart from undo, redo and About,
// the actions are not connected here. It must run before connectControls and before a
// MainWindowFiles is made for the window, as both use these pointers.
void MainWindow::buildMenu() {
    MainWindowControls& c = controls_;
    c.fileMenu = AddNamedMenu(menuBar(), "File", "fileMenu");
    c.openDatFileAction = AddNamedAction(c.fileMenu, "Open DAT file", "openDatFileAction");
    c.openBitmapAction = AddNamedAction(c.fileMenu, "Open Bitmap", "openBitmapAction");
    // MainWindowFiles places its items by these actions: "Open Recent" before "Open Bitmap", and
    // the two export items and a separator before "Exit". Both must therefore stay in this menu,
    // or its items would end up elsewhere.
    c.exitAction = AddNamedAction(c.fileMenu, "Exit", "exitAction");

    c.editMenu = AddNamedMenu(menuBar(), "Edit", "editMenu");
    // Undo and redo follow the document's stack (enabled when there is a step, named after
    // it), with their shortcuts shown; they pass over steps that no longer apply.
    QUndoStack& stack = document_.undoStack();
    c.undoAction = stack.createUndoAction(c.editMenu, "Undo");
    c.undoAction->setObjectName("undoAction");
    c.undoAction->setShortcut(QKeySequence::Undo);
    // createUndoAction connects the action straight to QUndoStack::undo. That link is cut, or one
    // click would run both the stack's undo and MainWindow::undo and could take back two steps.
    disconnect(c.undoAction, &QAction::triggered, &stack, &QUndoStack::undo);
    connect(c.undoAction, &QAction::triggered, this, &MainWindow::undo);
    c.editMenu->addAction(c.undoAction);
    c.redoAction = stack.createRedoAction(c.editMenu, "Redo");
    c.redoAction->setObjectName("redoAction");
    // Both usual redo keys are given outright, because the platform's standard one differs between
    // systems. The menu shows the first, Ctrl+Y.
    c.redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // As with undo: without this, one click would reach the stack directly as well as through
    // MainWindow::redo.
    disconnect(c.redoAction, &QAction::triggered, &stack, &QUndoStack::redo);
    connect(c.redoAction, &QAction::triggered, this, &MainWindow::redo);
    c.editMenu->addAction(c.redoAction);
    c.editMenu->addSeparator();
    c.entryListAction = AddNamedAction(c.editMenu, "Image", "entryListAction");

    c.viewMenu = AddNamedMenu(menuBar(), "View", "viewMenu");
    c.zoomStepInAction = AddNamedAction(c.viewMenu, "Zoom in a step", "zoomStepInAction");
    // On keyboards where plus is the shifted equals key, Ctrl+= zooms in without holding Shift.
    c.zoomStepInAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    c.zoomStepOutAction = AddNamedAction(c.viewMenu, "Zoom out a step", "zoomStepOutAction");
    c.zoomStepOutAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    c.fitAction = AddNamedAction(c.viewMenu, "Fit", "fitAction");
    c.pixelGridAction = AddNamedAction(c.viewMenu, "Pixel Grid", "pixelGridAction");
    c.pixelGridAction->setCheckable(true);
    c.pixelGridAction->setChecked(true);
    // A bare letter works as a shortcut because QLineEdit keeps ordinary typing for itself: G
    // typed in a name box is text, and elsewhere it switches the grid.
    c.pixelGridAction->setShortcut(QKeySequence(Qt::Key_G));

    QMenu* helpMenu = AddNamedMenu(menuBar(), "Help", "helpMenu");
    QAction* aboutAction = AddNamedAction(helpMenu, "About", "aboutAction");
    connect(aboutAction, &QAction::triggered, this, [this] { ShowAboutBox(this); });
}

void MainWindow::connectControls() {
    const MainWindowControls& c = controls_;
    // The views follow the document.
    connect(&document_, &EditorDocument::pictureLoaded, this, &MainWindow::onPictureLoaded);
    connect(&document_, &EditorDocument::archiveWritten, this, &MainWindow::onArchiveWritten);
    connect(&document_, &EditorDocument::paletteChanged, this, &MainWindow::onPaletteChanged);
    connect(&document_, &EditorDocument::writeFailed, this,
            [this](const QString& text) { showMessage(text); });
    connect(&document_, &EditorDocument::otherNamesKeptOldFile, this, &MainWindow::onOtherNamesKeptOldFile);

    connectCurrentColour();

    connect(c.openDatFileAction, &QAction::triggered, this, &MainWindow::onOpenDatFileClick);
    connect(c.openBitmapAction, &QAction::triggered, this, &MainWindow::onOpenBitmapFileClick);
    connect(c.exitAction, &QAction::triggered, this, &MainWindow::onExitClick);
    connect(c.entryListAction, &QAction::triggered, this, &MainWindow::onImageMenuClick);

    connect(c.loadImageButton, &QPushButton::clicked, this, &MainWindow::onLoadImageClick);
    connect(c.loadSecondImageButton, &QPushButton::clicked, this, &MainWindow::onLoadSecondImageClick);
    // Enter in a name box does what its "load" button does.
    connect(c.primaryNameBox, &QLineEdit::returnPressed, this, &MainWindow::onLoadImageClick);
    connect(c.secondaryNameBox, &QLineEdit::returnPressed, this, &MainWindow::onLoadSecondImageClick);
    connect(c.primaryPreviousButton, &QPushButton::clicked, this, &MainWindow::onPrimaryPreviousClick);
    connect(c.primaryNextButton, &QPushButton::clicked, this, &MainWindow::onPrimaryNextClick);
    connect(c.secondaryPreviousButton, &QPushButton::clicked, this, &MainWindow::onSecondaryPreviousClick);
    connect(c.secondaryNextButton, &QPushButton::clicked, this, &MainWindow::onSecondaryNextClick);
    connect(c.zoomInButton, &QPushButton::clicked, this, &MainWindow::onZoomInClick);
    connect(c.actualSizeButton, &QPushButton::clicked, this, &MainWindow::onActualSizeClick);
    connectZoom();

    // The views' pointer events reach the commands as cells of the picture shown.
    connect(c.primaryViewport, &PictureView::cellPressed, this, &MainWindow::onPrimaryCellPressed);
    connect(c.paletteGrid, &PictureSurface::mousePressed, this, &MainWindow::onPaletteGridPress);

    connectTools();
    connect(c.secondaryViewport, &PictureView::cellPressed, this, &MainWindow::onSecondaryCellPressed);
    connect(c.secondaryViewport, &PictureView::cellMoved, this, &MainWindow::onSecondaryCellMoved);
    connect(c.secondaryViewport, &PictureView::cellReleased, this, &MainWindow::onSecondaryCellReleased);
    connect(c.changePaletteButton, &QPushButton::clicked, this, &MainWindow::onChangePaletteClick);
    connect(c.paletteList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { onPaletteListClick(controls_.paletteList->row(item)); });
    connect(c.entryList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { onEntryListClick(controls_.entryList->row(item)); });
    connect(c.saveImageButton, &QPushButton::clicked, this, &MainWindow::onSaveImageClick);
    connect(c.flipImageButton, &QPushButton::clicked, this, &MainWindow::onFlipImageClick);
    connect(c.replaceWithBitmapButton, &QPushButton::clicked, this, &MainWindow::onReplaceWithBitmapClick);
    connect(c.storeAsBitmapButton, &QPushButton::clicked, this, &MainWindow::onStoreAsBitmapClick);
    connect(c.saveAllAsBitmapsButton, &QPushButton::clicked, this, &MainWindow::onSaveAllAsBitmapsClick);
    connect(c.appendToCollageButton, &QPushButton::clicked, this, &MainWindow::onAppendToCollageClick);
}

} // namespace dat
