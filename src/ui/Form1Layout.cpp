// The main window's controls: where they stand, what they say, and which handler each
// event reaches. Positions are in twips of the window's inner area below the menu bar.
#include "ui/Form1.h"

#include "host/qt/CommandButton.h"
#include "host/qt/PictureSurface.h"
#include "image/ZoomedRender.h"
#include "ui/Twips.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QScrollBar>

namespace dat {

namespace {

// Inner size of the window: 11805 twips across; down to a little below the lowest
// control ("Change", ending at 7095 twips), so everything fits under the menu bar.
constexpr int ClientWidthTwips = 11805;
constexpr int ClientHeightTwips = 7230;
// Counted in the widgets' own units, not in twips. Besides the frame itself, it insets
// Picture5Client and shifts List1, so those two stay aligned when it changes.
constexpr int SurfaceBorder = 2; // the sunken frame of the bordered picture surfaces

// The parent given to the constructor owns the button and deletes it. The rectangle comes from
// TwipsRect and goes to setGeometry unchanged, so despite the parameter's name it is converted
// before it gets here.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect twips,
                        const QString& toolTip = {}) {
    auto* button = new CommandButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(twips);
    // Reachable by the Tab key but not by a click: pressing a button with the mouse leaves the
    // keyboard focus, and so the cursor of a text box, where it was.
    button->setFocusPolicy(Qt::TabFocus);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    return button;
}

// buildLayout passes the box's own name as its first text, so a box reads "Text7" or the like
// until something else is put in.
QLineEdit* makeTextBox(QWidget* parent, const char* name, const QString& text, QRect twips) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setGeometry(twips);
    return box;
}

// A label that sizes itself to its caption.
QLabel* makeAutoSizeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top) {
    // The size is fitted once, to the caption given here. Code that changes the text later must
    // call adjustSize again, as IndexInfo does for the Label12 values.
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->move(TwipsToPixels(left), TwipsToPixels(top));
    label->adjustSize();
    return label;
}

// A label of fixed size (the captions of the header row).
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QRect twips) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(twips);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return label;
}

// The background is the same ViewBackgroundArgb that the zoom renderers receive, so a surface
// without a picture matches the empty parts of a drawn one.
PictureSurface* makeSurface(QWidget* parent, const char* name, QRect twips, int border) {
    auto* surface = new PictureSurface(parent);
    surface->setObjectName(name);
    surface->setBorderWidth(border);
    surface->setBackgroundColour(QColor::fromRgb(ViewBackgroundArgb));
    surface->setOuterGeometry(twips.x(), twips.y(), twips.width(), twips.height());
    return surface;
}

} // namespace

// Runs once, before any handler that touches a control. Neighbours often overlap by 15 twips:
// Command3 ends at 960 + 735 = 1695 while Text1 starts at 1680. Qt stacks later siblings on top,
// so the order of creation decides which edge shows.
void Form1::buildLayout() {
    auto* client = new QWidget(this);
    client->setObjectName("Form1Client");
    // The children have absolute positions and no layout, so a client of another size would only
    // cut controls off or add bare space.
    client->setFixedSize(TwipsToPixels(ClientWidthTwips), TwipsToPixels(ClientHeightTwips));
    client->installEventFilter(this); // a click on the bare window hides the entry list
    // The window takes ownership of the client and places it under the menu bar, which is why a
    // top of 0 means just below the menus.
    setCentralWidget(client);

    // Primary view.
    Label14 = makeAutoSizeLabel(client, "Label14", "Picture Box #1", 1800, 360);
    Command3 = makeButton(client, "Command3", "previous", TwipsRect(960, 720, 735, 435));
    Text1 = makeTextBox(client, "Text1", "Text1", TwipsRect(1680, 720, 975, 375));
    Command4 = makeButton(client, "Command4", "next", TwipsRect(2640, 720, 675, 435));

    // Primary view in three layers: Picture5 draws the frame, Picture5Client fills its inside, and
    // Picture1 carries the image. Qt clips a child to its parent, so a zoomed Picture1 larger than
    // the view is cut at the inner edge instead of painting over the frame.
    Picture5 = makeSurface(client, "Picture5", TwipsRect(240, 1200, 3735, 3135), SurfaceBorder);
    Picture5Client = new QWidget(Picture5);
    Picture5Client->setObjectName("Picture5Client");
    // The frame takes its width from both sides: an outer width of 200 leaves 200 - 2 * 2 = 196.
    // Picture5 must already have its geometry, which makeSurface sets.
    Picture5Client->setGeometry(SurfaceBorder, SurfaceBorder, Picture5->width() - 2 * SurfaceBorder,
                                Picture5->height() - 2 * SurfaceBorder);
    // Relative to Picture5Client, not to the window. The size holds only until the first decode,
    // when DecodePrimary resizes the picture to zoom times the image.
    QRect picture1 = TwipsRect(1320, 720, 2175, 1538);
    Picture1 = makeSurface(Picture5Client, "Picture1", picture1, 0);

    // The bars run along the right and bottom edges of Picture5 with its height and width, and
    // overlap it by 15 twips: it ends at 240 + 3735 = 3975, the vertical bar starts at 3960.
    VScroll1 = new QScrollBar(Qt::Vertical, client);
    VScroll1->setObjectName("VScroll1");
    VScroll1->setGeometry(TwipsRect(3960, 1200, 200, 3135));
    HScroll1 = new QScrollBar(Qt::Horizontal, client);
    HScroll1->setObjectName("HScroll1");
    HScroll1->setGeometry(TwipsRect(240, 4320, 3735, 200));

    Command1 = makeButton(client, "Command1", "load image", TwipsRect(600, 4560, 735, 615));
    Command6 = makeButton(client, "Command6", "flip image", TwipsRect(1320, 4560, 735, 615));
    // Sets the zoom to 4 rather than multiplying it, so a second click enlarges no further;
    // Command8 sets it back to 1. Both redraw the primary view, but doc_.Zoom is shared and the
    // secondary view uses it when next drawn.
    Command7 = makeButton(client, "Command7", "Zoom in", TwipsRect(2040, 4560, 735, 615));
    Command8 = makeButton(client, "Command8", "100%", TwipsRect(2760, 4560, 735, 615));
    Command16 = makeButton(client, "Command16", "Append to Collage", TwipsRect(600, 5160, 735, 615));
    Command15 = makeButton(client, "Command15", "Store as Bitmap", TwipsRect(1320, 5160, 735, 615));
    Command17 = makeButton(client, "Command17", "Save all as bitmaps", TwipsRect(2040, 5160, 735, 615));

    // Colour area.
    Picture3 = makeSurface(client, "Picture3", TwipsRect(5640, 1320, 375, 375), SurfaceBorder);
    Label15 = makeAutoSizeLabel(client, "Label15", "Colour #", 4800, 1800);
    // Source of the colour for pen, replacement and drag. Edits do nothing unless its number,
    // fraction dropped, lies in 0..255.
    Text3 = makeTextBox(client, "Text3", "Text3", TwipsRect(5520, 1800, 615, 285));
    Picture4 = makeSurface(client, "Picture4", TwipsRect(4800, 2160, 2242, 2250), SurfaceBorder);
    // A child of Picture4, so it is clipped to that surface and its raise() orders it only among
    // the children there.
    List1 = new QListWidget(Picture4);
    List1->setObjectName("List1");
    QRect list1 = TwipsRect(480, 120, 975, 1815);
    // Shifted by the frame so that the position counts from the inside of Picture4: a left of 32
    // would become 34.
    List1->setGeometry(list1.translated(SurfaceBorder, SurfaceBorder));
    Text15 = makeTextBox(client, "Text15", "Text15", TwipsRect(4920, 4440, 615, 285));
    Text16 = makeTextBox(client, "Text16", "Text16", TwipsRect(5640, 4440, 615, 285));
    Text17 = makeTextBox(client, "Text17", "Text17", TwipsRect(6360, 4440, 615, 285));
    Label16 = makeAutoSizeLabel(client, "Label16", "R/G/B values", 5400, 4920);
    // Stands in the colour area but works on the primary side: it replaces the image named in
    // Text1 with the file last chosen through "Open Bitmap".
    Command5 = makeButton(client, "Command5", "Replace Image with bmp", TwipsRect(6840, 1200, 855, 615));
    // Created with the colour controls but placed under the header row, left-aligned with the
    // "Palette " box at 3120, since it opens the list that gives an image another palette.
    Command14 = makeButton(client, "Command14", "Change", TwipsRect(3120, 6840, 735, 255));

    // Secondary view.
    Label18 = makeAutoSizeLabel(client, "Label18", "Picture Box # 2", 9000, 360);
    Command2 = makeButton(client, "Command2", "previous", TwipsRect(8400, 720, 735, 435));
    Text2 = makeTextBox(client, "Text2", "Text2", TwipsRect(9120, 720, 975, 375));
    Command9 = makeButton(client, "Command9", "next", TwipsRect(10080, 720, 735, 435));
    // As large as Picture5 but without an inner client or scroll bars. It keeps this size whatever
    // the image, and the drawing code cuts off what lies beyond it.
    Picture2 = makeSurface(client, "Picture2", TwipsRect(7800, 1200, 3735, 3135), SurfaceBorder);
    Command10 = makeButton(client, "Command10", "load 2nd image", TwipsRect(8280, 4440, 735, 615),
                           "Load Second ICON into Right window.");
    Command13 = makeButton(client, "Command13", "Save Image", TwipsRect(9000, 4440, 735, 615),
                           "Replace Image in File with Image in this Box.");
    Command11 = makeButton(client, "Command11", "Pen point", TwipsRect(9720, 4440, 735, 615), "Editing Pen");
    Command12 = makeButton(client, "Command12", "Replace Color", TwipsRect(10440, 4440, 735, 615));
    Label17 = makeAutoSizeLabel(client, "Label17", "Colour #", 8760, 5280);
    // Shows the colour a pixel had before the press or drag step changed it, not the colour being
    // drawn.
    Text4 = makeTextBox(client, "Text4", "Text4", TwipsRect(9480, 5280, 615, 285));

    // Header row: captions above their boxes.
    struct HeaderField {
        const char* labelName;
        const char* caption;
        QRect label;
        const char* boxName;
        QRect box;
    };
    // The order is a contract with showHeaderBoxes, which writes text i into box i. Row 3 is
    // "Palette " with Text8, so the fourth header text lands there; swapping rows would put values
    // under the wrong captions.
    const HeaderField header[10] = {
        {"Label11", "Header", TwipsRect(480, 6360, 615, 255), "Text5", TwipsRect(480, 6600, 495, 285)},
        {"Label1", "Size", TwipsRect(1440, 6360, 495, 255), "Text6", TwipsRect(1080, 6600, 1335, 285)},
        {"Label2", "Name", TwipsRect(2400, 6360, 615, 255), "Text7", TwipsRect(2400, 6600, 735, 285)},
        {"Label3", "Palette ", TwipsRect(3120, 6360, 615, 255), "Text8", TwipsRect(3120, 6600, 735, 285)},
        {"Label4", "flag 1", TwipsRect(3840, 6360, 495, 255), "Text9", TwipsRect(3840, 6600, 495, 285)},
        {"Label5", "flag 2", TwipsRect(4320, 6360, 495, 255), "Text10", TwipsRect(4320, 6600, 495, 285)},
        {"Label6", "flag 3", TwipsRect(4800, 6360, 495, 255), "Text11", TwipsRect(4800, 6600, 495, 285)},
        {"Label7", "flag 4", TwipsRect(5280, 6360, 495, 255), "Text12", TwipsRect(5280, 6600, 495, 285)},
        {"Label8", "Width", TwipsRect(6000, 6360, 495, 255), "Text13", TwipsRect(5760, 6600, 975, 285)},
        {"Label9", "Height", TwipsRect(6960, 6360, 495, 255), "Text14", TwipsRect(6720, 6600, 1095, 285)},
    };
    // HeaderBoxes sets the bound, so the table needs a row for each of its elements. The captions
    // do not change later, so their pointers are not kept; the client owns the labels.
    for (size_t i = 0; i < HeaderBoxes.size(); ++i) {
        makeLabel(client, header[i].labelName, header[i].caption, header[i].label);
        HeaderBoxes[i] = makeTextBox(client, header[i].boxName, header[i].boxName, header[i].box);
    }

    // Index information.
    Label10 = makeAutoSizeLabel(client, "Label10", "Index Info ", 8520, 6120);
    const char* headingNames[3] = {"Label13_0", "Label13_1", "Label13_2"};
    const char* headings[3] = {"Name", "Addr", "Size"};
    const char* valueNames[3] = {"Label12_0", "Label12_1", "Label12_2"};
    // Starting positions only. IndexInfo later moves the second and third values to follow the
    // text before them and puts the headings above them; the first column stays at 8520.
    const int lefts[3] = {8520, 9240, 9960};
    for (int k = 0; k < 3; ++k) {
        Label13[k] = makeAutoSizeLabel(client, headingNames[k], headings[k], lefts[k], 6480);
        Label12[k] = makeAutoSizeLabel(client, valueNames[k], "Label12", lefts[k], 6720);
    }

    // The entry list lies over the primary view when shown.
    List2 = new QListWidget(client);
    List2->setObjectName("List2");
    List2->setGeometry(TwipsRect(480, 0, 1215, 3180));
    // An explicit hide is needed: otherwise Qt would show the list together with the window.
    List2->hide();
    List2->raise();
    List1->hide();

    // The menu comes first because connectControls uses the actions created there.
    buildMenu();
    connectControls();
}

void Form1::buildMenu() {
    File_file = menuBar()->addMenu("File");
    File_file->setObjectName("File_file");
    open_dat_file = File_file->addAction("Open DAT file");
    open_dat_file->setObjectName("open_dat_file");
    open_bitmap_file = File_file->addAction("Open Bitmap");
    open_bitmap_file->setObjectName("open_bitmap_file");
    File_exit = File_file->addAction("Exit");
    File_exit->setObjectName("File_exit");

    edit = menuBar()->addMenu("Edit");
    edit->setObjectName("edit");
    edit_image = edit->addAction("Image");
    edit_image->setObjectName("edit_image");

    // Undo and redo of the secondary view's edits: keyboard only, the menus stay as they are.
    auto* undoAction = new QAction(this);
    undoAction->setObjectName("undo");
    undoAction->setShortcut(QKeySequence::Undo);
    // An action that is in no menu has a working shortcut only once it is added to a widget, here
    // the window.
    addAction(undoAction);
    connect(undoAction, &QAction::triggered, this, &Form1::undo);
    auto* redoAction = new QAction(this);
    redoAction->setObjectName("redo");
    // Both key pairs are named outright because the keys behind QKeySequence::Redo differ between
    // platforms.
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    addAction(redoAction);
    connect(redoAction, &QAction::triggered, this, &Form1::redo);
}

// Must run only once: a second run would connect the signals again, and one click would then call
// its handler twice.
void Form1::connectControls() {
    connect(open_dat_file, &QAction::triggered, this, &Form1::onOpenDatFileClick);
    connect(open_bitmap_file, &QAction::triggered, this, &Form1::onOpenBitmapFileClick);
    connect(File_exit, &QAction::triggered, this, &Form1::onFileExitClick);
    connect(edit_image, &QAction::triggered, this, &Form1::onEditImageClick);

    connect(Command1, &QPushButton::clicked, this, &Form1::onCommand1Click);
    connect(Command10, &QPushButton::clicked, this, &Form1::onCommand10Click);
    // Command3 and Command4 step the primary view back and forward, Command2 and Command9 the
    // secondary one.
    connect(Command3, &QPushButton::clicked, this, &Form1::onCommand3Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::onCommand4Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::onCommand2Click);
    connect(Command9, &QPushButton::clicked, this, &Form1::onCommand9Click);
    connect(Command7, &QPushButton::clicked, this, &Form1::onCommand7Click);
    connect(Command8, &QPushButton::clicked, this, &Form1::onCommand8Click);
    // valueChanged also fires when code sets a new value, not only when the user drags the bar.
    connect(HScroll1, &QScrollBar::valueChanged, this, &Form1::onHScroll1Change);
    connect(VScroll1, &QScrollBar::valueChanged, this, &Form1::onVScroll1Change);

    connect(Picture1, &PictureSurface::mousePressed, this, &Form1::onPicture1Press);
    connect(Picture4, &PictureSurface::mousePressed, this, &Form1::onPicture4Press);

    connect(Command11, &QPushButton::clicked, this, &Form1::onCommand11Click);
    connect(Command12, &QPushButton::clicked, this, &Form1::onCommand12Click);
    // The two signals work as a pair: a press opens an undo step and the moves that follow record
    // into it, so one undo takes back the whole stroke.
    connect(Picture2, &PictureSurface::mousePressed, this, &Form1::onPicture2Press);
    connect(Picture2, &PictureSurface::mouseMoved, this, &Form1::onPicture2Move);
    connect(Command14, &QPushButton::clicked, this, &Form1::onCommand14Click);
    // The handlers take row numbers, not items. A row of List1 is the palette number itself, while
    // List2 starts at entry 1, so its row 0 stands for entry 1. itemClicked reports mouse clicks;
    // moving through a list with the arrow keys selects nothing.
    connect(List1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { onList1Click(List1->row(item)); });
    connect(List2, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { onList2Click(List2->row(item)); });
    connect(Command13, &QPushButton::clicked, this, &Form1::onCommand13Click);
    connect(Command6, &QPushButton::clicked, this, &Form1::onCommand6Click);
    connect(Command5, &QPushButton::clicked, this, &Form1::onCommand5Click);
    connect(Command15, &QPushButton::clicked, this, &Form1::onCommand15Click);
    connect(Command17, &QPushButton::clicked, this, &Form1::onCommand17Click);
    connect(Command16, &QPushButton::clicked, this, &Form1::onCommand16Click);
}

} // namespace dat
