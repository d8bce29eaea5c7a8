#include "MainWindowFixture.h"

#include "archive/Format.h"

namespace dat::test {
namespace {

// Ten entries: a palette, images u000..u006 (u003 twice, the second one 4 x 4), and a
// second palette among them.
ArchiveBuilder TenEntryArchive() {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    for (int i = 0; i < 3; ++i)
        archive.image("u00" + std::to_string(i), "pal0", 2 + i, 2, SolidRows(2 + i, 2, 10 + i));
    archive.palette("pal1", RampPalette());
    archive.image("u003", "pal0", 5, 3, SolidRows(5, 3, 13));
    archive.image("u003", "pal0", 4, 4, SolidRows(4, 4, 99)); // entry 7, same name as entry 6
    for (int i = 4; i < 7; ++i)
        archive.image("u00" + std::to_string(i), "pal0", 2, 2 + i, SolidRows(2, 2 + i, 10 + i));
    return archive;
}

class NavigationTest : public MainWindowTest {
protected:
    void open() {
        writeAndOpen(TenEntryArchive());
        ASSERT_EQ(doc().EntryCount, 10);
    }
    QSize primarySize() const { return form->Picture1->size(); }
};

TEST_F(NavigationTest, SecondaryRingFromAFreshStartWrapsThroughIndx) {
    open();
    click("Command2"); // previous: from entry 0 to the last entry
    EXPECT_EQ(text("Text2"), "u006RLEi");
    EXPECT_EQ(doc().SecondaryPixels.height(), 8);
    click("Command9");
    EXPECT_EQ(text("Text2"), "Indx");
    click("Command9");
    EXPECT_EQ(text("Text2"), "pal0CPal");
    click("Command9");
    EXPECT_EQ(text("Text2"), "u000RLEi");
    EXPECT_EQ(doc().SecondaryEntry, 2);
}

TEST_F(NavigationTest, SteppingOntoAPaletteChangesOnlyTheNameBox) {
    open();
    setText("Text1", "u002");
    click("Command1");
    ASSERT_EQ(doc().PrimaryEntry, 4);
    const QString label = caption("Label12_0");
    const QSize size = primarySize();
    click("Command4"); // entry 5 is pal1CPal
    EXPECT_EQ(text("Text1"), "pal1CPal");
    EXPECT_EQ(doc().PrimaryEntry, 5);
    EXPECT_EQ(caption("Label12_0"), label);
    EXPECT_EQ(primarySize(), size);
    click("Command4");
    EXPECT_EQ(text("Text1"), "u003RLEi");
    EXPECT_EQ(primarySize(), QSize(5, 3));
}

TEST_F(NavigationTest, SecondOfTwoSameNamedImagesShowsTheFirst) {
    open();
    setText("Text1", "u003");
    click("Command1");
    ASSERT_EQ(doc().PrimaryEntry, 6);
    for (int press = 0; press < 3; ++press) {
        click("Command4"); // to entry 7, which shows entry 6 and steps back there
        EXPECT_EQ(doc().PrimaryEntry, 6);
        EXPECT_EQ(primarySize(), QSize(5, 3));
        EXPECT_EQ(text("Text1"), "u003RLEi");
    }
}

TEST_F(NavigationTest, NameLookupCompletesShortNamesAndCountsCase) {
    open();
    struct Case {
        const char* typed;
        int shownEntry; // 0: nothing happens
    };
    for (Case c : {Case{"u001", 3}, Case{"u001RLEi", 3}, Case{"U001", 0}, Case{"u00", 0}, Case{"u001RLE", 0},
                   Case{"", 0}, Case{"pal1CPal", 0}, Case{"u004", 8}}) {
        doc().PrimaryEntry = 0;
        setText("Text1", c.typed);
        click("Command1");
        EXPECT_EQ(doc().PrimaryEntry, c.shownEntry) << '"' << c.typed << '"';
    }
}

TEST_F(NavigationTest, ZoomRedrawsThePrimaryViewOnly) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette()).image("u000", "pal0", 40, 30, SolidRows(40, 30, 5));
    archive.image("u001", "pal0", 3, 3, SolidRows(3, 3, 6));
    writeAndOpen(archive);
    setText("Text2", "u001");
    click("Command10");
    ASSERT_EQ(form->Picture2->pixel(2, 2), 6 + 256 * 249 + 65536 * 3);
    ASSERT_EQ(form->Picture2->pixel(4, 4), 0xF0F0F0); // zoom 1: one pixel a cell

    click("Command7");
    EXPECT_EQ(doc().Zoom, 4);
    EXPECT_EQ(primarySize(), QSize(160, 120));
    EXPECT_EQ(form->Picture1->pixel(159, 119), 5 + 256 * 250 + 65536 * 2);
    click("Command7");
    EXPECT_EQ(doc().Zoom, 4);
    EXPECT_EQ(form->Picture2->pixel(4, 4), 0xF0F0F0); // the secondary view keeps its scale
    click("Command8");
    EXPECT_EQ(doc().Zoom, 1);
    EXPECT_EQ(primarySize(), QSize(40, 30));

    // With a name that matches nothing only Zoom changes.
    setText("Text1", "none");
    click("Command7");
    EXPECT_EQ(doc().Zoom, 4);
    EXPECT_EQ(primarySize(), QSize(40, 30));
}

TEST_F(NavigationTest, IndexInfoShowsNameOffsetAndLengthSideBySide) {
    // An image at offset 5120 whose entry claims 2048 bytes.
    ArchiveBuilder archive;
    archive.gap(std::string(5120 - 13, '\0'));
    archive.gap(ImageChunk("u000", "pal0", 2, 1, SolidRows(2, 1, 3)));
    archive.gap(std::string(2048, '\0'));
    archive.entry("u000RLEi", 5120, 2048);
    writeAndOpen(archive);

    EXPECT_EQ(caption("Label12_0"), "u000RLEi : ");
    EXPECT_EQ(caption("Label12_1"), " 5120 : ");
    EXPECT_EQ(caption("Label12_2"), " 2048");
    for (int k = 1; k < 3; ++k) {
        QWidget* left = control(QString("Label12_%1").arg(k - 1).toLatin1().constData());
        QWidget* right = control(QString("Label12_%1").arg(k).toLatin1().constData());
        EXPECT_EQ(right->x(), left->x() + left->width() + 2);
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(control(QString("Label13_%1").arg(k).toLatin1().constData())->x(),
                  control(QString("Label12_%1").arg(k).toLatin1().constData())->x());
    }
    // The secondary view leaves the labels alone.
    setText("Text2", "u000");
    click("Command10");
    EXPECT_EQ(caption("Label12_1"), " 5120 : ");
}

TEST_F(NavigationTest, DrawsCodedPixelsAndLeavesTheRestInTheBackground) {
    // Row 1: a run of three 5s; row 2: a literal group 7, 8, and pixel 3 unreached.
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette()).image("u000", "pal0", 3, 2, Bytes({0, 4, 3, 5, 0, 5, 0x82, 7, 8}));
    writeAndOpen(archive);
    auto colour = [](int c) { return c + 256 * (255 - c) + 65536 * (c / 2); };
    EXPECT_EQ(form->Picture1->pixel(0, 0), colour(5));
    EXPECT_EQ(form->Picture1->pixel(2, 0), colour(5));
    EXPECT_EQ(form->Picture1->pixel(1, 1), colour(8));
    EXPECT_EQ(form->Picture1->pixel(2, 1), 0xF0F0F0);
    EXPECT_EQ(text("Text5"), "RLEi");
    EXPECT_EQ(text("Text6"), "0000001B( 27)");
    EXPECT_EQ(text("Text13"), "0003( 3)");
}

TEST_F(NavigationTest, SecondaryViewIsClippedAndShowsItsHeader) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette()).image("u000", "pal0", 20, 30, SolidRows(20, 30, 1));
    archive.image("wide", "pal0", 300, 10, SolidRows(300, 10, 2));
    writeAndOpen(archive);
    setText("Text2", "wide");
    click("Command10");
    EXPECT_EQ(form->Picture2->image().size(), QSize(245, 205)); // never resized
    EXPECT_EQ(form->Picture2->pixel(244, 9), 2 + 256 * 253 + 65536 * 1);
    EXPECT_EQ(doc().SecondaryPixels.width(), 300);
    EXPECT_EQ(doc().ImageWidth, 300);
    EXPECT_EQ(doc().PrimaryPixels.width(), 20);
    EXPECT_EQ(text("Text13"), "012C( 300)");
    EXPECT_EQ(text("Text7"), "wide");
}

TEST_F(NavigationTest, LoadSecondImageRemovesALoadedBitmapEvenWithoutAMatch) {
    QImage bitmap(4, 4, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    form->Picture2->setBackgroundPicture(bitmap);
    ASSERT_EQ(form->Picture2->pixel(1, 1), 255);
    setText("Text2", "none");
    click("Command10");
    EXPECT_FALSE(form->Picture2->hasBackgroundPicture());
    EXPECT_EQ(form->Picture2->pixel(1, 1), 0xF0F0F0);
}

TEST_F(NavigationTest, NothingHappensBeforeTheFirstArchive) {
    click("Command3");
    click("Command9");
    click("Command1");
    EXPECT_EQ(text("Text1"), "u000");
    EXPECT_EQ(text("Text2"), "u000");
    EXPECT_EQ(doc().PrimaryEntry, 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(NavigationTest, ImageTooLargeForAViewIsReported) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette()).image("u000", "pal0", 2, 2, SolidRows(2, 2, 1));
    archive.image("huge", "pal0", MaxImageSide, MaxImageSide, "");
    writeAndOpen(archive);
    setText("Text1", "huge");
    click("Command1");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(primarySize(), QSize(2, 2));
}

TEST_F(NavigationTest, NumbersLeftFromALargerArchiveWrapOnTheNextStep) {
    open();
    doc().PrimaryEntry = 50;
    click("Command3"); // 49 lies above EntryCount: it wraps to 0
    EXPECT_EQ(doc().PrimaryEntry, 0);
    EXPECT_EQ(text("Text1"), "Indx");
}

} // namespace
} // namespace dat::test
