/*
 * Drives the ways of bringing an entry into a view: the previous and next buttons, a typed name
 * with its load button or Enter, and zoom, which draws the named image again. Entries count from 1
 * and position 0 is the index itself, so paging runs round a ring from 0 to EntryCount, separately
 * for each view. Only images change a picture; a palette or the index changes the name box and the
 * status text. Pixels are compared as numbers with red in the lowest byte, and 0xF0F0F0 is the
 * bare background.
 */
#include "MainWindowFixture.h"

#include "archive/Format.h"

#include <QScrollBar>

namespace dat::test {
namespace {

// Ten entries: a palette, images u000..u006 (u003 twice, the second one 4 x 4), and a
// second palette among them.
ArchiveBuilder TenEntryArchive() {
    // The tests rely on the order: pal0 is entry 1, u000 to u002 are 2 to 4, pal1 is 5, the two
    // u003 are 6 and 7, and u004 to u006 are 8 to 10. Sizes differ from image to image, so a size
    // alone tells which one is shown.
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
    // ASSERT_EQ needs a function returning void, and a failure leaves only this helper, not the
    // calling test. The count of 10 does not include the index.
    void open() {
        writeAndOpen(TenEntryArchive());
        ASSERT_EQ(doc().EntryCount, 10);
    }
    // The primary view is exactly as large as its picture times the zoom, so its size identifies
    // the image. The secondary view is at least as large as its viewport and cannot be used this
    // way.
    QSize primarySize() const { return form->controls().primaryView->size(); }
};

TEST_F(NavigationTest, SecondaryRingFromAFreshStartWrapsThroughIndx) {
    open();
    // Opening showed an image in the primary view but left the secondary position at 0, so one
    // step back wraps to entry 10.
    click("secondaryPreviousButton"); // previous: from entry 0 to the last entry
    EXPECT_EQ(text("secondaryNameBox"), "u006RLEi");
    EXPECT_EQ(secondaryPixels().height(), 8);
    // From 10 the next step goes to 0, not 1: the index has its own place in the ring. Its status
    // text gives 10 + 160 = 170 bytes for these ten entries.
    click("secondaryNextButton");
    EXPECT_EQ(text("secondaryNameBox"), "Indx");
    EXPECT_EQ(form->statusText(), "Indx: the index, " + QString::number(10 + 16 * 10) + " bytes");
    click("secondaryNextButton");
    EXPECT_EQ(text("secondaryNameBox"), "pal0CPal");
    click("secondaryNextButton");
    EXPECT_EQ(text("secondaryNameBox"), "u000RLEi");
    EXPECT_EQ(form->pagedEntry(EditorDocument::View::Secondary), 2);
}

TEST_F(NavigationTest, SteppingOntoAPaletteChangesOnlyTheNameBox) {
    open();
    setText("primaryNameBox", "u002");
    click("loadImageButton");
    ASSERT_EQ(form->pagedEntry(EditorDocument::View::Primary), 4);
    const QString label = caption("indexNameValue");
    const QSize size = primarySize();
    // The label and size were taken beforehand because both must survive this step. IndexTable
    // counts from 0, so the length of entry 5 is in element 4.
    click("primaryNextButton"); // entry 5 is pal1CPal
    EXPECT_EQ(text("primaryNameBox"), "pal1CPal");
    EXPECT_EQ(form->pagedEntry(EditorDocument::View::Primary), 5);
    EXPECT_EQ(caption("indexNameValue"), label);
    EXPECT_EQ(primarySize(), size);
    // The status bar says what was landed on, so that the picture kept is not taken for it.
    EXPECT_EQ(form->statusText(),
              "pal1CPal: a palette, " + QString::number(doc().IndexTable[4].length) + " bytes");
    // Landing on an image again loads it and clears the status text left by the palette.
    click("primaryNextButton");
    EXPECT_EQ(text("primaryNameBox"), "u003RLEi");
    EXPECT_EQ(primarySize(), QSize(5, 3));
    EXPECT_EQ(form->statusText(), "");
}

TEST_F(NavigationTest, SecondOfTwoSameNamedImagesShowsTheFirst) {
    open();
    setText("primaryNameBox", "u003");
    click("loadImageButton");
    ASSERT_EQ(form->pagedEntry(EditorDocument::View::Primary), 6);
    // The image is looked up by its name, which finds entry 6 first, and the position follows what
    // was found. Every press therefore goes 6, 7, 6, and the size stays 5 x 3 instead of the 4 x 4
    // of entry 7.
    for (int press = 0; press < 3; ++press) {
        click("primaryNextButton"); // to entry 7, which shows entry 6 and steps back there
        EXPECT_EQ(form->pagedEntry(EditorDocument::View::Primary), 6);
        EXPECT_EQ(primarySize(), QSize(5, 3));
        EXPECT_EQ(text("primaryNameBox"), "u003RLEi");
    }
}

TEST_F(NavigationTest, NameLookupCompletesShortNamesAndCountsCase) {
    open();
    struct Case {
        const char* typed;
        int shownEntry; // 0: nothing happens
    };
    // Four characters are completed with RLEi, so u001 and u001RLEi both give entry 3. Three or
    // seven characters match nothing, nor does a capital U, and a palette's full name is not
    // accepted as an image.
    for (Case c : {Case{"u001", 3}, Case{"u001RLEi", 3}, Case{"U001", 0}, Case{"u00", 0}, Case{"u001RLE", 0},
                   Case{"", 0}, Case{"pal1CPal", 0}, Case{"u004", 8}}) {
        // Put back to 0 before each case, so that a 0 afterwards means that the load left the
        // position alone and not that an earlier result remained.
        form->setPagedEntry(EditorDocument::View::Primary, 0);
        setText("primaryNameBox", c.typed);
        click("loadImageButton");
        EXPECT_EQ(form->pagedEntry(EditorDocument::View::Primary), c.shownEntry) << '"' << c.typed << '"';
    }
}

TEST_F(NavigationTest, EnterInANameBoxLoadsAsItsButtonDoes) {
    open();
    setText("primaryNameBox", "u002");
    // Return is the main key and Enter the one on the keypad; Qt reports them as different keys,
    // and each box is tried with one of them.
    QTest::keyClick(control<QLineEdit>("primaryNameBox"), Qt::Key_Return);
    EXPECT_EQ(form->pagedEntry(EditorDocument::View::Primary), 4);
    setText("secondaryNameBox", "u004");
    QTest::keyClick(control<QLineEdit>("secondaryNameBox"), Qt::Key_Enter);
    EXPECT_EQ(form->pagedEntry(EditorDocument::View::Secondary), 8);
    EXPECT_EQ(secondaryPixels().height(), 6);
}

TEST_F(NavigationTest, ZoomRedrawsThePrimaryViewOnly) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette()).image("u000", "pal0", 40, 30, SolidRows(40, 30, 5));
    archive.image("u001", "pal0", 3, 3, SolidRows(3, 3, 6));
    writeAndOpen(archive);
    setText("secondaryNameBox", "u001");
    click("loadSecondImageButton");
    ASSERT_EQ(form->controls().secondaryView->pixel(2, 2), 6 + 256 * 249 + 65536 * 3);
    // The image is 3 x 3, so (4, 4) is background at zoom 1. At zoom 4 it would cover 12 x 12
    // pixels and this point would be coloured, which makes it the probe for the secondary scale
    // further down.
    ASSERT_EQ(form->controls().secondaryView->pixel(4, 4), 0xF0F0F0); // zoom 1: one pixel a cell

    click("zoomInButton");
    EXPECT_EQ(form->zoom(), 4);
    EXPECT_EQ(primarySize(), QSize(160, 120));
    EXPECT_EQ(form->controls().primaryView->pixel(159, 119), 5 + 256 * 250 + 65536 * 2);
    // There are only two scales on these buttons, so a second press stays at 4 and does not
    // multiply again.
    click("zoomInButton");
    EXPECT_EQ(form->zoom(), 4);
    EXPECT_EQ(form->controls().secondaryView->pixel(4, 4), 0xF0F0F0); // the secondary view keeps its scale
    click("actualSizeButton");
    EXPECT_EQ(form->zoom(), 1);
    EXPECT_EQ(primarySize(), QSize(40, 30));

    // With a name that matches nothing only Zoom changes.
    setText("primaryNameBox", "none");
    // Zooming draws by looking up the name in the primary box. Without a match the new factor is
    // stored, but the view keeps its 40 x 30 pixels.
    click("zoomInButton");
    EXPECT_EQ(form->zoom(), 4);
    EXPECT_EQ(primarySize(), QSize(40, 30));
}

TEST_F(NavigationTest, IndexInfoShowsNameOffsetAndLengthSideBySide) {
    // An image at offset 5120 whose entry claims 2048 bytes.
    ArchiveBuilder archive;
    archive.gap(std::string(5120 - 13, '\0'));
    archive.gap(ImageChunk("u000", "pal0", 2, 1, SolidRows(2, 1, 3)));
    archive.gap(std::string(2048, '\0'));
    // The index entry is given by hand, so its length of 2048 need not agree with the small image
    // placed at 5120; the labels must show what the entry says.
    archive.entry("u000RLEi", 5120, 2048);
    writeAndOpen(archive);

    EXPECT_EQ(caption("indexNameValue"), "u000RLEi : ");
    EXPECT_EQ(caption("indexOffsetValue"), " 5120 : ");
    EXPECT_EQ(caption("indexLengthValue"), " 2048");
    const char* values[] = {"indexNameValue", "indexOffsetValue", "indexLengthValue"};
    const char* headings[] = {"indexNameHeading", "indexOffsetHeading", "indexLengthHeading"};
    // The labels are as wide as their texts, so each starts two pixels after the end of the one
    // before. The headings then have to follow to the same x.
    for (int k = 1; k < 3; ++k) {
        QWidget* left = control(values[k - 1]);
        QWidget* right = control(values[k]);
        EXPECT_EQ(right->x(), left->x() + left->width() + 2);
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(control(headings[k])->x(), control(values[k])->x());
    // The secondary view leaves the labels alone.
    setText("secondaryNameBox", "u000");
    click("loadSecondImageButton");
    EXPECT_EQ(caption("indexOffsetValue"), " 5120 : ");
}

TEST_F(NavigationTest, DrawsCodedPixelsAndLeavesTheRestInTheBackground) {
    // Row 1: a run of three 5s; row 2: a literal group 7, 8, and pixel 3 unreached.
    ArchiveBuilder archive;
    // Each row starts with its own length in two bytes, high byte first and counting themselves:
    // 0, 4 covers the four bytes of row 1, and 0, 5 the five of row 2. A count of 3 repeats the
    // next byte; 0x82 is 0x80 + 2 and copies two bytes as they stand.
    archive.palette("pal0", RampPalette()).image("u000", "pal0", 3, 2, Bytes({0, 4, 3, 5, 0, 5, 0x82, 7, 8}));
    writeAndOpen(archive);
    // The colour RampPalette gives to index c: red rises, green falls and blue is half of red.
    // Index 5 gives red 5, green 250, blue 2.
    auto colour = [](int c) { return c + 256 * (255 - c) + 65536 * (c / 2); };
    EXPECT_EQ(form->controls().primaryView->pixel(0, 0), colour(5));
    EXPECT_EQ(form->controls().primaryView->pixel(2, 0), colour(5));
    EXPECT_EQ(form->controls().primaryView->pixel(1, 1), colour(8));
    EXPECT_EQ(form->controls().primaryView->pixel(2, 1), 0xF0F0F0);
    EXPECT_EQ(text("headerTagBox"), "RLEi");
    EXPECT_EQ(text("headerSizeBox"), "0000001B( 27)");
    EXPECT_EQ(text("headerWidthBox"), "0003( 3)");
}

TEST_F(NavigationTest, SecondaryViewScrollsAndShowsItsHeader) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette()).image("u000", "pal0", 20, 30, SolidRows(20, 30, 1));
    archive.image("wide", "pal0", 300, 10, SolidRows(300, 10, 2));
    writeAndOpen(archive);
    setText("secondaryNameBox", "wide");
    click("loadSecondImageButton");
    // As wide as the picture, as high as the viewport; the bar scrolls to its right edge.
    EXPECT_EQ(form->controls().secondaryView->image().size(), QSize(300, 205));
    // The picture's last pixel, directly above the first background row: the image is 10 high in a
    // view of 205.
    EXPECT_EQ(form->controls().secondaryView->pixel(299, 9), 2 + 256 * 253 + 65536 * 1);
    EXPECT_EQ(form->controls().secondaryView->pixel(299, 10), 0xF0F0F0);
    auto* bar = control<QScrollBar>("secondaryHorizontalBar");
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->maximum(), 300 - 245);
    bar->setValue(bar->maximum());
    EXPECT_EQ(form->controls().secondaryView->pos(), QPoint(-55, 0));
    EXPECT_EQ(secondaryPixels().width(), 300);
    EXPECT_EQ(primaryPixels().width(), 20);
    // Header numbers appear in hexadecimal with the decimal value in brackets: 0x012C is 300. The
    // two views share one header row, which shows the image loaded last, so the label has to name
    // the view.
    EXPECT_EQ(text("headerWidthBox"), "012C( 300)");
    EXPECT_EQ(text("headerNameBox"), "wide");
    EXPECT_EQ(caption("headerViewLabel"), "Header of Picture Box # 2");
    setText("primaryNameBox", "u000");
    click("loadImageButton");
    EXPECT_EQ(text("headerNameBox"), "u000");
    EXPECT_EQ(caption("headerViewLabel"), "Header of Picture Box #1");
}

TEST_F(NavigationTest, LoadSecondImageRemovesALoadedBitmapEvenWithoutAMatch) {
    QImage bitmap(4, 4, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    // The bitmap is put in directly and no archive is open, so the removal checked below cannot
    // depend on finding or drawing an image.
    form->controls().secondaryView->setBackgroundPicture(bitmap);
    ASSERT_EQ(form->controls().secondaryView->pixel(1, 1), 255);
    setText("secondaryNameBox", "none");
    click("loadSecondImageButton");
    EXPECT_FALSE(form->controls().secondaryView->hasBackgroundPicture());
    EXPECT_EQ(form->controls().secondaryView->pixel(1, 1), 0xF0F0F0);
}

TEST_F(NavigationTest, NothingHappensBeforeTheFirstArchive) {
    click("primaryPreviousButton");
    click("secondaryNextButton");
    click("loadImageButton");
    EXPECT_EQ(text("primaryNameBox"), "u000");
    EXPECT_EQ(text("secondaryNameBox"), "u000");
    EXPECT_EQ(form->pagedEntry(EditorDocument::View::Primary), 0);
    // Asserted rather than expected, because messages[0] is read next. The two paging buttons
    // pressed earlier add no message.
    ASSERT_EQ(messages.size(), 1u); // only the load button speaks: no archive is open
    EXPECT_TRUE(messages[0].contains("No archive is open"));
}

TEST_F(NavigationTest, ImageTooLargeForAViewIsReported) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette()).image("u000", "pal0", 2, 2, SolidRows(2, 2, 1));
    // The size is claimed by the image alone, with no row data behind it, so the archive stays
    // small. Opening shows u000 first, and its 2 x 2 picture must still be there after the refused
    // load.
    archive.image("huge", "pal0", MaxImageSide, MaxImageSide, "");
    writeAndOpen(archive);
    setText("primaryNameBox", "huge");
    click("loadImageButton");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(primarySize(), QSize(2, 2));
}

TEST_F(NavigationTest, NumbersLeftFromALargerArchiveWrapOnTheNextStep) {
    open();
    // Set by hand to stand for a position kept from an archive with more entries. Even a step
    // backwards goes to 0 when the result is too high, not to the last entry.
    form->setPagedEntry(EditorDocument::View::Primary, 50);
    click("primaryPreviousButton"); // 49 lies above EntryCount: it wraps to 0
    EXPECT_EQ(form->pagedEntry(EditorDocument::View::Primary), 0);
    EXPECT_EQ(text("primaryNameBox"), "Indx");
}

} // namespace
} // namespace dat::test
