// Pen, colour replacement, freehand drag, undo and redo in the secondary view; the
// palette list and the entry list.
#include "EditorFixture.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>

namespace dat::test {
namespace {

// A 6 x 5 image of the colours 0..3 ((x + y) mod 4) with one 7 in its last pixel.
int Pattern(int x, int y) {
    return x == 6 && y == 5 ? 7 : (x + y) % 4;
}

ArchiveBuilder EditingArchive() {
    ArchiveBuilder archive;
    archive.image("u000", "pal0", 6, 5, EncodedRows(6, 5, Pattern));
    archive.palette("pal0", RampPalette());
    Palette other = RampPalette();
    other[0] = {1, 2, 3};
    archive.palette("pal1", other);
    archive.image("u001", "pal1", 3, 3, EncodedRows(3, 3, [](int, int) { return 5; }));
    return archive;
}

class EditingTest : public EditorTest {
protected:
    void SetUp() override {
        open(EditingArchive());
        loadSecondary("u000");
        ASSERT_TRUE(secondaryPixels().decoded());
    }
    int cell(int x, int y) { return secondaryPixels().at(x, y); }
    void expectCellsAsDrawn(int zoom) {
        for (int y = 1; y <= 5; ++y)
            for (int x = 1; x <= 6; ++x)
                EXPECT_EQ(secondaryPixel(zoom * (x - 1), zoom * (y - 1)), RampColour(cell(x, y)))
                    << "pixel " << x << "," << y;
    }
};

TEST_F(EditingTest, PenPaintsColourZeroWhileTheColourNumberBoxIsEmpty) {
    ASSERT_EQ(form->controls().colourNumberBox->text(), "");
    QTest::mouseClick(form->controls().penPointButton, Qt::LeftButton);
    press(0, 0);
    EXPECT_EQ(form->controls().penColourBox->text(), " 2"); // the value before the change
    EXPECT_EQ(cell(1, 1), 0);
    EXPECT_EQ(secondaryPixel(0, 0), RampColour(0));
    EXPECT_EQ(secondaryPixels().paletteNumber(), 0); // cell (0, 0) is the palette number
}

TEST_F(EditingTest, TheCurrentColourIsTheNumberTheColourNumberBoxStartsWith) {
    QTest::mouseClick(form->controls().penPointButton, Qt::LeftButton);
    struct Case {
        const char* colourNumberText;
        int stored; // -1: nothing happens at all
    };
    const Case cases[] = {{" 17", 17}, {"12abc", 12}, {"7.9", 7}, {"255", 255},
                          {"256", -1}, {"-1", -1},    {"x", 0}};
    for (const Case& c : cases) {
        form->controls().penColourBox->setText("untouched");
        const int before = cell(2, 2);
        form->controls().colourNumberBox->setText(c.colourNumberText);
        press(1, 1);
        if (c.stored < 0) {
            EXPECT_EQ(cell(2, 2), before) << c.colourNumberText;
            EXPECT_EQ(form->controls().penColourBox->text(), "untouched") << c.colourNumberText;
        } else {
            EXPECT_EQ(cell(2, 2), c.stored) << c.colourNumberText;
            EXPECT_EQ(secondaryPixel(1, 1), RampColour(c.stored)) << c.colourNumberText;
        }
    }
}

// Each view has its zoom: "Zoom in" leaves the secondary view at 1, its own zoom box
// redraws it and presses are mapped at the zoom it is drawn at.
TEST_F(EditingTest, PressesMapAtTheSecondaryViewsOwnZoom) {
    QTest::mouseClick(form->controls().penPointButton, Qt::LeftButton);
    form->controls().colourNumberBox->setText("9");
    QTest::mouseClick(form->controls().zoomInButton, Qt::LeftButton);
    EXPECT_EQ(form->secondaryZoom(), 1);
    setSecondaryZoom(4);
    expectCellsAsDrawn(4);
    const QRgb background = secondaryPixel(30, 30);
    press(5, 9);
    EXPECT_EQ(cell(2, 3), 9);
    for (int y = 8; y <= 11; ++y)
        for (int x = 4; x <= 7; ++x)
            EXPECT_EQ(secondaryPixel(x, y), RampColour(9)) << x << "," << y;
    EXPECT_EQ(secondaryPixel(30, 30), background); // beyond the 24 x 20 picture

    // At zoom 6 screen pixels 30..35 are image column 6, 24..29 row 5.
    setSecondaryZoom(6);
    expectCellsAsDrawn(6);
    press(35, 24);
    EXPECT_EQ(cell(6, 5), 9);
    EXPECT_EQ(cell(5, 5), Pattern(5, 5));
    EXPECT_EQ(cell(6, 4), Pattern(6, 4));
    EXPECT_EQ(secondaryPixel(30, 29), RampColour(9));
    EXPECT_EQ(secondaryPixel(29, 29), RampColour(Pattern(5, 5)));
}

TEST_F(EditingTest, ReplaceTurnsEveryThreeIntoSevenAndRedrawsTheWholeImage) {
    QTest::mouseClick(form->controls().replaceColourButton, Qt::LeftButton);
    form->controls().colourNumberBox->setText("7");
    press(0, 1); // pixel (1, 2) holds 3
    EXPECT_EQ(form->controls().penColourBox->text(), " 3");
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 6; ++x) {
            const int expected = Pattern(x, y) == 3 ? 7 : Pattern(x, y);
            EXPECT_EQ(cell(x, y), expected) << x << "," << y;
        }
    expectCellsAsDrawn(1);

    // A second press on a pixel now 7 with colour 7 changes nothing.
    const PixelGrid replaced = secondaryPixels();
    press(0, 1);
    EXPECT_EQ(secondaryPixels(), replaced);
}

// A replacement is a step of its own: a left drag that goes on from its press paints a
// step of its own too, undone apart from the replacement.
TEST_F(EditingTest, AReplacementAndTheDragThatFollowsItsPressAreUndoneOneAtATime) {
    const PixelGrid original = secondaryPixels();
    QTest::mouseClick(form->findChild<QPushButton*>("replaceColourButton"), Qt::LeftButton);
    form->findChild<QLineEdit*>("colourNumberBox")->setText("7");
    press(0, 1); // pixel (1, 2) holds 3
    const PixelGrid replaced = secondaryPixels();
    ASSERT_NE(replaced, original);
    moveWith(Qt::LeftButton, 3, 0);
    release(3, 0);
    ASSERT_NE(secondaryPixels(), replaced) << "the drag paints";

    auto* undo = form->findChild<QAction*>("undoAction");
    ASSERT_NE(undo, nullptr);
    undo->trigger();
    EXPECT_EQ(secondaryPixels(), replaced);
    undo->trigger();
    EXPECT_EQ(secondaryPixels(), original);
}

TEST_F(EditingTest, WithNeitherModeAPressOnlyShowsTheColourButALeftDragPaints) {
    form->controls().colourNumberBox->setText("11");
    press(2, 0);
    EXPECT_EQ(form->controls().penColourBox->text(), " 0");
    EXPECT_EQ(cell(3, 1), 0);
    release(2, 0);

    drag(Qt::LeftButton, {QPoint(0, 0), QPoint(1, 0), QPoint(3, 2)});
    EXPECT_EQ(cell(1, 1), 11);
    EXPECT_EQ(cell(2, 1), 11);
    EXPECT_EQ(cell(4, 3), 11);
    EXPECT_EQ(cell(3, 2), 11); // on the line between two movement events
    EXPECT_EQ(cell(3, 1), 0);  // off it
    EXPECT_EQ(form->controls().penColourBox->text(), " 3");
    expectCellsAsDrawn(1);
}

// An outline of colour 1 on 0: the fill inside it changes only the inside, in one step.
TEST_F(EditingTest, TheFillChangesTheAreaInsideAnOutlineOnlyAndUndoesInOneStep) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    const auto outline = [](int x, int y) {
        const bool ring = (x == 2 || x == 7 || y == 2 || y == 6) && x >= 2 && x <= 7 && y >= 2 && y <= 6;
        return ring ? 1 : 0;
    };
    archive.image("ring", "pal0", 9, 8, EncodedRows(9, 8, outline));
    open(archive);
    loadSecondary("ring");
    setSecondaryZoom(3);
    QTest::mouseClick(form->controls().fillButton, Qt::LeftButton);
    form->controls().colourNumberBox->setText("5");
    press(3 * 4, 3 * 3);            // pixel (5, 4), inside
    moveWith(Qt::LeftButton, 0, 0); // a drag after a fill paints nothing
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 9; ++x) {
            const bool inside = x >= 3 && x <= 6 && y >= 3 && y <= 5;
            EXPECT_EQ(cell(x, y), inside ? 5 : outline(x, y)) << x << "," << y;
        }
    EXPECT_EQ(secondaryPixel(3 * 2, 3 * 2), RampColour(5));
    EXPECT_EQ(secondaryPixel(3 * 1, 3 * 1), RampColour(1));
    form->undo();
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 9; ++x)
            EXPECT_EQ(cell(x, y), outline(x, y)) << x << "," << y;
}

// A quick drag reports only two positions; the stroke between them is whole at either
// zoom, clipped at the image's edge, and one step of the undo history.
TEST_F(EditingTest, ADragPaintsTheWholeLineBetweenPositionsAndUndoesInOneStep) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("wide", "pal0", 50, 3, EncodedRows(50, 3, [](int, int) { return 2; }));
    for (int zoom : {1, 4}) {
        open(archive);
        loadSecondary("wide");
        setSecondaryZoom(zoom);
        const PixelGrid original = secondaryPixels();
        form->controls().colourNumberBox->setText("11");
        drag(Qt::LeftButton, {QPoint(0, 0), QPoint(40 * zoom, 0)});
        int painted = 0;
        for (int y = 1; y <= 3; ++y)
            for (int x = 1; x <= 50; ++x)
                painted += cell(x, y) == 11 ? 1 : 0;
        EXPECT_EQ(painted, 41) << "zoom " << zoom;
        EXPECT_EQ(cell(41, 1), 11) << "zoom " << zoom;
        EXPECT_EQ(secondaryPixel(zoom * 20, 0), RampColour(11)) << "zoom " << zoom;

        // Down and to the right, out of the image: the part inside is painted.
        drag(Qt::LeftButton, {QPoint(zoom * 47, 0), QPoint(zoom * 53, zoom * 6)});
        EXPECT_EQ(cell(48, 1), 11);
        EXPECT_EQ(cell(49, 2), 11);
        EXPECT_EQ(cell(50, 3), 11);

        form->undo();
        form->undo();
        EXPECT_EQ(secondaryPixels(), original) << "zoom " << zoom;
    }
}

// The right button is the eyedropper: its press takes the colour, its drag paints nothing.
TEST_F(EditingTest, ARightButtonDragPaintsNothingAndItsPressTakesTheColour) {
    QTest::mouseClick(form->controls().penPointButton, Qt::LeftButton);
    form->controls().colourNumberBox->setText("11");
    drag(Qt::RightButton, {QPoint(0, 0), QPoint(1, 0), QPoint(2, 0)});
    EXPECT_EQ(cell(1, 1), 2);
    EXPECT_EQ(form->controls().colourNumberBox->text(), " 2");
    EXPECT_EQ(cell(2, 1), 3);
    EXPECT_EQ(cell(3, 1), 0);
    // Left and right held together is not a drag either, nor left with a side button.
    moveWith(Qt::LeftButton | Qt::RightButton, 4, 0);
    EXPECT_EQ(cell(5, 1), 2);
    moveWith(Qt::LeftButton | Qt::XButton1, 4, 0);
    EXPECT_EQ(cell(5, 1), 2);
}

TEST_F(EditingTest, TheEyedropperSetsTheColourNumberSwatchAndValues) {
    QTest::mouseClick(form->controls().penPointButton, Qt::LeftButton);
    const PixelGrid before = secondaryPixels();
    // Right button at pixel (6, 5), then Alt and the left button at pixel (2, 1).
    press(5, 4, Qt::RightButton);
    EXPECT_EQ(form->controls().colourNumberBox->text(), " 7");
    EXPECT_EQ(form->controls().redBox->text(), " 7");
    EXPECT_EQ(form->controls().greenBox->text(), " 248");
    EXPECT_EQ(form->controls().colourSwatch->pixel(5, 5), 7 + 256 * 248 + 65536 * 3);
    sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 1, 0, Qt::AltModifier);
    sendMouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 3, 0, Qt::AltModifier);
    EXPECT_EQ(form->controls().colourNumberBox->text(), " 3");
    EXPECT_EQ(secondaryPixels(), before); // nothing painted, no step to undo
    EXPECT_FALSE(form->document().undoStack().canUndo());
}

TEST_F(EditingTest, TheToolButtonsShowWhichToolIsOn) {
    auto* pen = form->controls().penPointButton;
    auto* replace = form->controls().replaceColourButton;
    auto* fill = form->controls().fillButton;
    EXPECT_FALSE(pen->isChecked() || replace->isChecked() || fill->isChecked());
    QTest::mouseClick(replace, Qt::LeftButton);
    EXPECT_TRUE(replace->isChecked());
    press(0, 1); // replace stays on after its use
    EXPECT_TRUE(replace->isChecked());
    QTest::mouseClick(replace, Qt::LeftButton); // a second click leaves it on
    EXPECT_TRUE(replace->isChecked());
    QTest::mouseClick(fill, Qt::LeftButton);
    EXPECT_TRUE(fill->isChecked());
    EXPECT_FALSE(replace->isChecked());
    QTest::mouseClick(pen, Qt::LeftButton);
    EXPECT_TRUE(pen->isChecked());
    EXPECT_FALSE(fill->isChecked());
}

TEST_F(EditingTest, PressesAndDragsOutsideTheImageOrBeforeAnyImageDoNothing) {
    QTest::mouseClick(form->controls().penPointButton, Qt::LeftButton);
    form->controls().colourNumberBox->setText("9");
    const PixelGrid before = secondaryPixels();
    form->controls().penColourBox->setText("untouched");
    for (QPoint point : {QPoint(-1, -1), QPoint(-1, 3), QPoint(6, 0), QPoint(0, 5), QPoint(100, 100)}) {
        press(point.x(), point.y());
        moveWith(Qt::LeftButton, point.x(), point.y());
    }
    EXPECT_EQ(secondaryPixels(), before);
    EXPECT_EQ(form->controls().penColourBox->text(), "untouched");

    MainWindow fresh(std::make_unique<EditorSettings>(), prompts); // nothing decoded into its secondary view
    QTest::mouseClick(fresh.controls().penPointButton, Qt::LeftButton);
    QTest::mousePress(fresh.controls().secondaryView, Qt::LeftButton, {},
                      at(fresh.controls().secondaryView, 0, 0));
    EXPECT_EQ(fresh.controls().penColourBox->text(), "");
}

TEST_F(EditingTest, UndoAndRedoADragAndAReplacementByKeyboard) {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const PixelGrid original = secondaryPixels();

    form->controls().colourNumberBox->setText("11");
    drag(Qt::LeftButton, {QPoint(0, 0), QPoint(1, 0), QPoint(2, 0)});
    const PixelGrid dragged = secondaryPixels();
    QTest::mouseClick(form->controls().replaceColourButton, Qt::LeftButton);
    form->controls().colourNumberBox->setText("7");
    press(0, 1);
    release(0, 1);
    const PixelGrid replaced = secondaryPixels();
    ASSERT_NE(replaced, dragged);

    form->setFocus();
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(secondaryPixels(), dragged);
    expectCellsAsDrawn(1);
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(secondaryPixels(), original); // the whole drag at once
    expectCellsAsDrawn(1);
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(secondaryPixels(), dragged);
    QTest::keyClick(form.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(secondaryPixels(), replaced);
    expectCellsAsDrawn(1);

    // Showing another image forgets the edits of this one.
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    loadSecondary("u000");
    const PixelGrid reloaded = secondaryPixels();
    form->setFocus();
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(secondaryPixels(), reloaded);
}

TEST_F(EditingTest, EditUndoAndRedoActOnThePictureWhileANameBoxHasTheFocus) {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* editMenu = form->findChild<QMenu*>("editMenu");
    auto* undoItem = form->findChild<QAction*>("undoAction");
    auto* redoItem = form->findChild<QAction*>("redoAction");
    ASSERT_TRUE(editMenu && undoItem && redoItem);
    EXPECT_TRUE(editMenu->actions().contains(undoItem));
    EXPECT_TRUE(editMenu->actions().contains(redoItem));
    EXPECT_EQ(undoItem->text(), "Undo");
    EXPECT_EQ(undoItem->shortcut(), QKeySequence(QKeySequence::Undo)); // shown beside the item
    EXPECT_FALSE(redoItem->shortcut().isEmpty());

    const PixelGrid original = secondaryPixels();
    form->controls().colourNumberBox->setText("11");
    drag(Qt::LeftButton, {QPoint(0, 0), QPoint(3, 0)});
    const PixelGrid painted = secondaryPixels();
    ASSERT_NE(painted, original);

    // Typed into, the name box has the focus; Ctrl+Z there undoes the stroke, not the typing.
    form->controls().secondaryNameBox->setFocus();
    QTest::keyClicks(form->controls().secondaryNameBox, "RLEi");
    ASSERT_TRUE(form->controls().secondaryNameBox->hasFocus());
    QTest::keyClick(form->controls().secondaryNameBox, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(secondaryPixels(), original);
    EXPECT_EQ(form->controls().secondaryNameBox->text(), "u000RLEi");
    QTest::keyClick(form->controls().secondaryNameBox, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(secondaryPixels(), painted);
    undoItem->trigger();
    EXPECT_EQ(secondaryPixels(), original);
    expectCellsAsDrawn(1);

    // A click on the window's background takes the focus out of the box.
    QTest::mouseClick(form->centralWidget(), Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_FALSE(form->controls().secondaryNameBox->hasFocus());
}

TEST_F(EditingTest, APressBeyondTheImageEndsTheStepBeforeIt) {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::mouseClick(form->controls().penPointButton, Qt::LeftButton);
    form->controls().colourNumberBox->setText("11");
    press(0, 0);
    release(0, 0);
    // A drag that starts beyond the 6 x 5 image and comes into it is a step of its own.
    drag(Qt::LeftButton, {QPoint(100, 100), QPoint(2, 0)});
    ASSERT_EQ(cell(3, 1), 11);

    form->setFocus();
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(3, 1), 0);
    EXPECT_EQ(cell(1, 1), 11); // the pen press before it stays
}

// Pixels no code reaches show the background; painting shows the cells it changed, and
// only those, and its undo shows their old values there.
TEST_F(EditingTest, PaintingAndItsUndoShowTheChangedCellsAndLeaveUnreachedOnesHidden) {
    // Row 1: a run of three 5s; row 2: a literal group 7, 8, and pixel 3 unreached.
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette()).image("part", "pal0", 3, 2, Bytes({0, 4, 3, 5, 0, 5, 0x82, 7, 8}));
    open(archive);
    loadSecondary("part");
    setSecondaryZoom(2);
    const QRgb hidden = secondaryPixel(2 * 2, 2 * 1);
    ASSERT_NE(hidden, RampColour(cell(3, 2)));
    form->controls().colourNumberBox->setText("9");
    drag(Qt::LeftButton, {QPoint(0, 2), QPoint(3, 2)}); // cells (1, 2) and (2, 2)
    for (const QPoint& square : {QPoint(0, 2), QPoint(3, 3)})
        EXPECT_EQ(secondaryPixel(square.x(), square.y()), RampColour(9)) << square.x() << "," << square.y();
    EXPECT_EQ(secondaryPixel(0, 0), RampColour(5));
    EXPECT_EQ(secondaryPixel(5, 3), hidden);

    form->undo();
    EXPECT_EQ(secondaryPixel(0, 2), RampColour(7));
    EXPECT_EQ(secondaryPixel(3, 3), RampColour(8));
    EXPECT_EQ(secondaryPixel(5, 3), hidden);
    form->redo();
    EXPECT_EQ(secondaryPixel(3, 3), RampColour(9));
}

// --- The palette list ---

class PaletteListTest : public EditingTest {
protected:
    void choosePalette(int position) {
        QTest::mouseClick(form->controls().changePaletteButton, Qt::LeftButton);
        ASSERT_TRUE(form->controls().paletteList->isVisibleTo(form.get()));
        QListWidgetItem* item = form->controls().paletteList->item(position);
        ASSERT_NE(item, nullptr);
        emit form->controls().paletteList->itemClicked(item);
    }
    std::string paletteField(const std::string& bytes, const char* name) {
        const int entry = FindEntry(name);
        return bytes.substr(static_cast<size_t>(doc().IndexTable[static_cast<size_t>(entry)].offset) + 12, 4);
    }
    int FindEntry(const std::string& name) {
        for (int i = 0; i < doc().EntryCount; ++i)
            if (doc().EntryNames[static_cast<size_t>(i)] == name)
                return i;
        return NoEntry;
    }
};

TEST_F(PaletteListTest, ChoosingAPaletteRewritesOnlyThePaletteFieldOfTheNamedImage) {
    for (const char* typed : {"u000", "u000RLEi"}) {
        open(EditingArchive());
        const std::string before = ReadWholeFile(archivePath);
        form->controls().primaryNameBox->setText(typed);
        choosePalette(1);
        EXPECT_FALSE(form->controls().paletteList->isVisibleTo(form.get()));
        const std::string after = ReadWholeFile(archivePath);
        ASSERT_EQ(after.size(), before.size()) << typed;
        EXPECT_EQ(paletteField(after, "u000RLEi"), "pal1") << typed;
        std::string expected = before;
        expected.replace(static_cast<size_t>(doc().IndexTable[0].offset) + 12, 4, "pal1");
        EXPECT_EQ(after, expected) << typed;
        EXPECT_TRUE(messages.empty());
    }
    EXPECT_EQ(primaryPixels().paletteNumber(), 1);
}

TEST_F(PaletteListTest, ChangeRedrawsBothViewsThePaletteFieldAndTheGridAtOnce) {
    const QRgb newZero = qRgb(1, 2, 3); // colour 0 of pal1; pal0 has the ramp's
    QTest::mousePress(form->controls().primaryView, Qt::LeftButton, {},
                      at(form->controls().primaryView, 0, 0)); // draws the grid
    QTest::mouseClick(form->controls().penPointButton, Qt::LeftButton);
    form->controls().colourNumberBox->setText("0");
    press(1, 0); // an edit in the secondary view, which shows the same picture
    ASSERT_EQ(secondaryPixel(1, 0), RampColour(0));
    form->controls().primaryNameBox->setText("u000");
    ASSERT_EQ(form->document().shownEntry(EditorDocument::View::Primary), 0);
    // Neither view decodes its picture again or makes a new indexed image (one is made while
    // the old one still exists: the same pixel buffer is the same image).
    QSignalSpy decoded(&form->document(), &EditorDocument::pictureLoaded);
    const uchar* primaryBits = form->controls().primaryView->indexedPicture().constBits();
    const uchar* secondaryBits = form->controls().secondaryView->indexedPicture().constBits();
    choosePalette(1);
    EXPECT_EQ(decoded.count(), 0);
    EXPECT_EQ(form->controls().primaryView->indexedPicture().constBits(), primaryBits);
    EXPECT_EQ(form->controls().secondaryView->indexedPicture().constBits(), secondaryBits);
    EXPECT_EQ(primaryPixels().paletteNumber(), 1);

    // Pixel (1, 3) holds colour 0 in the primary view; (2, 1) is the edited one.
    EXPECT_EQ(form->controls().primaryView->image().pixel(0, 2), newZero);
    EXPECT_EQ(form->controls().primaryView->image().pixel(1, 0), RampColour(3));
    EXPECT_EQ(secondaryPixel(0, 2), newZero);
    EXPECT_EQ(secondaryPixel(1, 0), newZero);
    EXPECT_EQ(cell(2, 1), 0); // the edit is kept
    EXPECT_EQ(form->controls().paletteGrid->image().pixel(4, 4), newZero);
    EXPECT_EQ(form->controls().headerBoxes[3]->text(), "pal1");
    EXPECT_TRUE(form->statusText().contains("pal1CPal")) << form->statusText().toStdString();

    form->undo(); // the field names pal0 again
    EXPECT_EQ(decoded.count(), 0);
    EXPECT_EQ(form->controls().primaryView->image().pixel(0, 2), RampColour(0));
    EXPECT_EQ(secondaryPixel(1, 0), RampColour(0));
    EXPECT_EQ(cell(2, 1), 0);
    EXPECT_EQ(form->controls().headerBoxes[3]->text(), "pal0");
    EXPECT_EQ(form->controls().paletteGrid->image().pixel(4, 4), RampColour(0));
    EXPECT_TRUE(messages.empty());
}

TEST_F(PaletteListTest, ThePaletteAlreadyUsedLeavesTheFileAsItWas) {
    const std::string before = ReadWholeFile(archivePath);
    form->controls().primaryNameBox->setText("u000");
    choosePalette(0);
    EXPECT_EQ(ReadWholeFile(archivePath), before);
}

TEST_F(PaletteListTest, ANameOfNoImageWritesNothingAndIsNamed) {
    const std::string before = ReadWholeFile(archivePath);
    const char* typed[] = {"zzzz", "pal0CPal", ""};
    const char* named[] = {"zzzzRLEi", "pal0CPal", "RLEi"};
    for (const char* name : typed) {
        form->controls().primaryNameBox->setText(name);
        choosePalette(1);
        EXPECT_FALSE(form->controls().paletteList->isVisibleTo(form.get()));
    }
    EXPECT_EQ(ReadWholeFile(archivePath), before);
    ASSERT_EQ(messages.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(messages[i].contains(QString("\"%1\"").arg(named[i]))) << messages[i].toStdString();
}

TEST_F(PaletteListTest, WithoutAWritableArchiveNothingIsWrittenAndTheUserIsTold) {
    const std::string before = ReadWholeFile(archivePath);
    form->controls().primaryNameBox->setText("u000");
    form->document().open(archivePath, Archive::Access::ReadOnly);
    choosePalette(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("read-only")) << messages[0].toStdString();

    EXPECT_EQ(ReadWholeFile(archivePath), before);
}

TEST_F(PaletteListTest, AnImageWhosePaletteFieldLiesPastTheEndIsReported) {
    ArchiveBuilder archive = EditingArchive();
    archive.entry("u009RLEi", 100000, 40);
    open(archive);
    const std::string before = ReadWholeFile(archivePath);
    messages.clear(); // the warning about the damaged entry at opening
    form->controls().primaryNameBox->setText("u009");
    choosePalette(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("u009RLEi")) << messages[0].toStdString();
    EXPECT_EQ(ReadWholeFile(archivePath), before);
}

// --- The entry list ---

TEST_F(EditingTest, ChoosingInTheEntryListShowsImagesAndOnlyNamesOtherEntries) {
    loadPrimary("u001");
    ASSERT_EQ(form->pagedEntry(EditorDocument::View::Primary), 4);
    form->controls().entryList->show();
    emit form->controls().entryList->itemClicked(form->controls().entryList->item(0));
    EXPECT_EQ(form->controls().primaryNameBox->text(), "u000RLEi");
    EXPECT_FALSE(form->controls().entryList->isVisibleTo(form.get()));
    EXPECT_EQ(form->pagedEntry(EditorDocument::View::Primary), 1);
    EXPECT_EQ(primaryPixels().width(), 6);

    form->controls().entryList->show();
    emit form->controls().entryList->itemClicked(form->controls().entryList->item(1));
    EXPECT_EQ(form->controls().primaryNameBox->text(), "pal0CPal");
    EXPECT_FALSE(form->controls().entryList->isVisibleTo(form.get()));
    EXPECT_EQ(form->pagedEntry(EditorDocument::View::Primary), 1);
    EXPECT_EQ(primaryPixels().width(), 6);
}

} // namespace
} // namespace dat::test

namespace dat::test {
namespace {

// The line tool and the brush chosen from the Edit menu: the drag previews the line over the
// picture, the release paints it with the brush as one step.
TEST_F(EditingTest, TheEditMenusLineWithABrushIsPreviewedThenPaintedAsOneStep) {
    const PixelGrid original = secondaryPixels();
    setSecondaryZoom(8);
    form->controls().colourNumberBox->setText("11");
    form->findChild<QAction*>("lineToolAction")->trigger();
    form->findChild<QAction*>("brushSize3Action")->trigger();
    press(4, 20);
    moveWith(Qt::LeftButton, 44, 20);
    PictureCanvas* canvas = form->controls().secondaryView;
    EXPECT_EQ(canvas->overlay().size(), 18U); // cells 1..6 of rows 2..4
    EXPECT_EQ(secondaryPixels(), original);
    EXPECT_EQ(canvas->grab().toImage().pixel(20, 12), RampColour(11)); // row 2, drawn only
    release(44, 20);
    EXPECT_TRUE(canvas->overlay().empty());
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 6; ++x)
            EXPECT_EQ(cell(x, y), y >= 2 && y <= 4 ? 11 : original.at(x, y)) << x << "," << y;
    EXPECT_EQ(form->document().undoStack().count(), 1);
    form->undo();
    EXPECT_EQ(secondaryPixels(), original);
}

TEST_F(EditingTest, TheToolsGoByLetterAndTheEditMenuSetsTheRectanglesFilling) {
    const struct {
        const char* action;
        Qt::Key key;
    } tools[] = {{"penAction", Qt::Key_P},
                 {"lineToolAction", Qt::Key_L},
                 {"rectangleToolAction", Qt::Key_R},
                 {"eraserToolAction", Qt::Key_E}};
    for (const auto& tool : tools)
        EXPECT_EQ(form->findChild<QAction*>(tool.action)->shortcut(), QKeySequence(tool.key)) << tool.action;
    form->controls().colourNumberBox->setText("11");
    form->findChild<QAction*>("rectangleToolAction")->trigger();
    form->findChild<QAction*>("filledRectangleAction")->trigger();
    drag(Qt::LeftButton, {QPoint(0, 0), QPoint(2, 2)});
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            EXPECT_EQ(cell(x, y), 11) << x << "," << y;
    EXPECT_FALSE(form->controls().penPointButton->isChecked());
    form->findChild<QAction*>("penAction")->trigger();
    EXPECT_TRUE(form->controls().penPointButton->isChecked()); // the button shows the menu's choice
}

} // namespace
} // namespace dat::test
