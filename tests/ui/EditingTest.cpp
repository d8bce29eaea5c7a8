// Pen, colour replacement, freehand drag, undo and redo in the secondary view; the
// palette list and the entry list.
#include "EditorFixture.h"

#include "ui/EditHistory.h"

#include <QAction>
#include <QListWidget>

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
        ASSERT_TRUE(doc().SecondaryPixels.decoded());
    }
    int cell(int x, int y) { return doc().SecondaryPixels.at(x, y); }
    void expectCellsAsDrawn(int zoom) {
        for (int y = 1; y <= 5; ++y)
            for (int x = 1; x <= 6; ++x)
                EXPECT_EQ(secondaryPixel(zoom * (x - 1), zoom * (y - 1)), RampColour(cell(x, y)))
                    << "pixel " << x << "," << y;
    }
};

TEST_F(EditingTest, PenPaintsColourZeroWhileText3StillHoldsItsCaption) {
    ASSERT_EQ(form->Text3->text(), "Text3");
    QTest::mouseClick(form->Command11, Qt::LeftButton);
    press(0, 0);
    EXPECT_EQ(form->Text4->text(), " 2"); // the value before the change
    EXPECT_EQ(cell(1, 1), 0);
    EXPECT_EQ(secondaryPixel(0, 0), RampColour(0));
    EXPECT_EQ(doc().SecondaryPixels.paletteNumber(), 0); // cell (0, 0) is the palette number
}

TEST_F(EditingTest, TheCurrentColourIsTheNumberText3StartsWith) {
    QTest::mouseClick(form->Command11, Qt::LeftButton);
    struct Case {
        const char* text3;
        int stored; // -1: nothing happens at all
    };
    const Case cases[] = {{" 17", 17}, {"12abc", 12}, {"7.9", 7}, {"255", 255},
                          {"256", -1}, {"-1", -1},    {"x", 0}};
    for (const Case& c : cases) {
        form->Text4->setText("untouched");
        const int before = cell(2, 2);
        form->Text3->setText(c.text3);
        press(1, 1);
        if (c.stored < 0) {
            EXPECT_EQ(cell(2, 2), before) << c.text3;
            EXPECT_EQ(form->Text4->text(), "untouched") << c.text3;
        } else {
            EXPECT_EQ(cell(2, 2), c.stored) << c.text3;
            EXPECT_EQ(secondaryPixel(1, 1), RampColour(c.stored)) << c.text3;
        }
    }
}

TEST_F(EditingTest, AfterZoomInPressesMapAtZoomFourAndThePenPaintsAFourByFourSquare) {
    QTest::mouseClick(form->Command11, Qt::LeftButton);
    form->Text3->setText("9");
    QTest::mouseClick(form->Command7, Qt::LeftButton); // Zoom in: the secondary view keeps its scale
    const QRgb background = secondaryPixel(20, 20);
    press(5, 9);
    EXPECT_EQ(cell(2, 3), 9);
    EXPECT_EQ(cell(6, 5), 7); // at zoom 1 the press would have meant pixel (6, 10): outside
    for (int y = 8; y <= 11; ++y)
        for (int x = 4; x <= 7; ++x)
            EXPECT_EQ(secondaryPixel(x, y), RampColour(9)) << x << "," << y;
    EXPECT_EQ(secondaryPixel(8, 8), background);
    EXPECT_EQ(secondaryPixel(4, 12), background);
    EXPECT_NE(secondaryPixel(3, 8), RampColour(9));
}

TEST_F(EditingTest, ReplaceTurnsEveryThreeIntoSevenAndRedrawsTheWholeImage) {
    QTest::mouseClick(form->Command12, Qt::LeftButton);
    form->Text3->setText("7");
    press(0, 1); // pixel (1, 2) holds 3
    EXPECT_EQ(form->Text4->text(), " 3");
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 6; ++x) {
            const int expected = Pattern(x, y) == 3 ? 7 : Pattern(x, y);
            EXPECT_EQ(cell(x, y), expected) << x << "," << y;
        }
    expectCellsAsDrawn(1);

    // A second press on a pixel now 7 with colour 7 changes nothing.
    const PixelGrid replaced = doc().SecondaryPixels;
    press(0, 1);
    EXPECT_EQ(doc().SecondaryPixels, replaced);
}

TEST_F(EditingTest, WithNeitherModeAPressOnlyShowsTheColourButALeftDragPaints) {
    form->Text3->setText("11");
    press(2, 0);
    EXPECT_EQ(form->Text4->text(), " 0");
    EXPECT_EQ(cell(3, 1), 0);
    release(2, 0);

    drag(Qt::LeftButton, {QPoint(0, 0), QPoint(1, 0), QPoint(3, 2)});
    EXPECT_EQ(cell(1, 1), 11);
    EXPECT_EQ(cell(2, 1), 11);
    EXPECT_EQ(cell(4, 3), 11);
    EXPECT_EQ(cell(3, 1), 0); // passed over between movement events: not filled in
    EXPECT_EQ(form->Text4->text(), " 3");
    expectCellsAsDrawn(1);
}

TEST_F(EditingTest, ARightButtonDragPaintsNothingThoughItsPressActs) {
    QTest::mouseClick(form->Command11, Qt::LeftButton);
    form->Text3->setText("11");
    drag(Qt::RightButton, {QPoint(0, 0), QPoint(1, 0), QPoint(2, 0)});
    EXPECT_EQ(cell(1, 1), 11); // the press, in pen mode
    EXPECT_EQ(cell(2, 1), 3);
    EXPECT_EQ(cell(3, 1), 0);
    // Left and right held together is not a drag either, nor left with a side button.
    moveWith(Qt::LeftButton | Qt::RightButton, 4, 0);
    EXPECT_EQ(cell(5, 1), 2);
    moveWith(Qt::LeftButton | Qt::XButton1, 4, 0);
    EXPECT_EQ(cell(5, 1), 2);
}

TEST_F(EditingTest, PressesAndDragsOutsideTheImageOrBeforeAnyImageDoNothing) {
    QTest::mouseClick(form->Command11, Qt::LeftButton);
    form->Text3->setText("9");
    const PixelGrid before = doc().SecondaryPixels;
    form->Text4->setText("untouched");
    for (QPoint point : {QPoint(-1, -1), QPoint(-1, 3), QPoint(6, 0), QPoint(0, 5), QPoint(100, 100)}) {
        press(point.x(), point.y());
        moveWith(Qt::LeftButton, point.x(), point.y());
    }
    EXPECT_EQ(doc().SecondaryPixels, before);
    EXPECT_EQ(form->Text4->text(), "untouched");

    Form1 fresh; // nothing decoded into its secondary view
    QTest::mouseClick(fresh.Command11, Qt::LeftButton);
    QTest::mousePress(fresh.Picture2, Qt::LeftButton, {}, at(fresh.Picture2, 0, 0));
    EXPECT_EQ(fresh.Text4->text(), "Text4");
}

TEST_F(EditingTest, UndoAndRedoADragAndAReplacementByKeyboard) {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const PixelGrid original = doc().SecondaryPixels;

    form->Text3->setText("11");
    drag(Qt::LeftButton, {QPoint(0, 0), QPoint(1, 0), QPoint(2, 0)});
    const PixelGrid dragged = doc().SecondaryPixels;
    QTest::mouseClick(form->Command12, Qt::LeftButton);
    form->Text3->setText("7");
    press(0, 1);
    release(0, 1);
    const PixelGrid replaced = doc().SecondaryPixels;
    ASSERT_NE(replaced, dragged);

    form->setFocus(); // away from the text boxes, which keep Ctrl+Z for themselves
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc().SecondaryPixels, dragged);
    expectCellsAsDrawn(1);
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc().SecondaryPixels, original); // the whole drag at once
    expectCellsAsDrawn(1);
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(doc().SecondaryPixels, dragged);
    QTest::keyClick(form.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(doc().SecondaryPixels, replaced);
    expectCellsAsDrawn(1);

    // Showing another image forgets the edits of this one.
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    loadSecondary("u000");
    const PixelGrid reloaded = doc().SecondaryPixels;
    form->setFocus();
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc().SecondaryPixels, reloaded);
}

TEST_F(EditingTest, APressBeyondTheImageEndsTheStepBeforeIt) {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::mouseClick(form->Command11, Qt::LeftButton);
    form->Text3->setText("11");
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

// --- The palette list ---

class PaletteListTest : public EditingTest {
protected:
    void choosePalette(int position) {
        QTest::mouseClick(form->Command14, Qt::LeftButton);
        ASSERT_TRUE(form->List1->isVisibleTo(form.get()));
        QListWidgetItem* item = form->List1->item(position);
        ASSERT_NE(item, nullptr);
        emit form->List1->itemClicked(item);
    }
    std::string paletteField(const std::string& bytes, const char* name) {
        const int entry = FindEntry(name);
        return bytes.substr(static_cast<size_t>(doc().IndexTable[static_cast<size_t>(entry)].offset) + 12, 4);
    }
    int FindEntry(const std::string& name) {
        for (int i = 1; i <= doc().EntryCount; ++i)
            if (doc().EntryNames[static_cast<size_t>(i)] == name)
                return i;
        return 0;
    }
};

TEST_F(PaletteListTest, ChoosingAPaletteRewritesOnlyThePaletteFieldOfTheNamedImage) {
    for (const char* typed : {"u000", "u000RLEi"}) {
        open(EditingArchive());
        const std::string before = ReadWholeFile(archivePath);
        form->Text1->setText(typed);
        choosePalette(1);
        EXPECT_FALSE(form->List1->isVisibleTo(form.get()));
        const std::string after = ReadWholeFile(archivePath);
        ASSERT_EQ(after.size(), before.size()) << typed;
        EXPECT_EQ(paletteField(after, "u000RLEi"), "pal1") << typed;
        std::string expected = before;
        expected.replace(static_cast<size_t>(doc().IndexTable[1].offset) + 12, 4, "pal1");
        EXPECT_EQ(after, expected) << typed;
        EXPECT_TRUE(messages.empty());
    }
    // The image shows its new palette once it is decoded again.
    EXPECT_EQ(doc().PrimaryPixels.paletteNumber(), 0);
    loadPrimary("u000");
    EXPECT_EQ(doc().PrimaryPixels.paletteNumber(), 1);
}

TEST_F(PaletteListTest, ThePaletteAlreadyUsedLeavesTheFileAsItWas) {
    const std::string before = ReadWholeFile(archivePath);
    form->Text1->setText("u000");
    choosePalette(0);
    EXPECT_EQ(ReadWholeFile(archivePath), before);
}

TEST_F(PaletteListTest, ANameOfNoImageWritesNothingSilently) {
    const std::string before = ReadWholeFile(archivePath);
    for (const char* typed : {"zzzz", "pal0CPal", ""}) {
        form->Text1->setText(typed);
        choosePalette(1);
        EXPECT_FALSE(form->List1->isVisibleTo(form.get()));
    }
    EXPECT_EQ(ReadWholeFile(archivePath), before);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PaletteListTest, WithoutAWritableArchiveNothingIsWrittenAndTheUserIsTold) {
    const std::string before = ReadWholeFile(archivePath);
    form->Text1->setText("u000");
    form->channels()[FileChannels::ArchiveChannel].openExisting(archivePath); // read only
    choosePalette(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("read-only")) << messages[0].toStdString();

    EXPECT_FALSE(form->OpenArchive((folder / "notes.txt").string())); // refused: no archive open
    choosePalette(1);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(ReadWholeFile(archivePath), before);
}

TEST_F(PaletteListTest, AnImageWhosePaletteFieldLiesPastTheEndIsReported) {
    ArchiveBuilder archive = EditingArchive();
    archive.entry("u009RLEi", 100000, 40);
    open(archive);
    const std::string before = ReadWholeFile(archivePath);
    messages.clear(); // the warning about the damaged entry at opening
    form->Text1->setText("u009");
    choosePalette(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("u009RLEi")) << messages[0].toStdString();
    EXPECT_EQ(ReadWholeFile(archivePath), before);
}

// --- The entry list ---

TEST_F(EditingTest, ChoosingInTheEntryListShowsImagesAndOnlyNamesOtherEntries) {
    loadPrimary("u001");
    ASSERT_EQ(doc().PrimaryEntry, 4);
    form->List2->show();
    emit form->List2->itemClicked(form->List2->item(0));
    EXPECT_EQ(form->Text1->text(), "u000RLEi");
    EXPECT_FALSE(form->List2->isVisibleTo(form.get()));
    EXPECT_EQ(doc().PrimaryEntry, 1);
    EXPECT_EQ(doc().PrimaryPixels.width(), 6);

    form->List2->show();
    emit form->List2->itemClicked(form->List2->item(1));
    EXPECT_EQ(form->Text1->text(), "pal0CPal");
    EXPECT_FALSE(form->List2->isVisibleTo(form.get()));
    EXPECT_EQ(doc().PrimaryEntry, 1);
    EXPECT_EQ(doc().PrimaryPixels.width(), 6);
}

} // namespace
} // namespace dat::test
