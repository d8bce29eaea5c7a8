#include "MainWindowFixture.h"

#include <functional>

namespace dat::test {
namespace {

// Palette "pal0" is the ramp with colour 17 made orange; "pal1" is all blue.
Palette OrangePalette() {
    Palette palette = RampPalette();
    palette[17] = {255, 128, 0};
    return palette;
}

Palette BluePalette() {
    Palette palette{};
    palette.fill({0, 0, 200});
    return palette;
}

class PickingTest : public MainWindowTest {
protected:
    // u000: 4 x 3, pixel (x, y) = 10 y + x; u001: 9 x 9 in pal1.
    void open() {
        ArchiveBuilder archive;
        archive.palette("pal0", OrangePalette()).palette("pal1", BluePalette());
        archive.image("u000", "pal0", 4, 3, EncodedRows(4, 3, [](int x, int y) { return 10 * y + x; }));
        archive.image("u001", "pal1", 9, 9, SolidRows(9, 9, 17));
        writeAndOpen(archive);
        ASSERT_EQ(primaryPixels().width(), 4);
    }
    // Sent directly: QTest takes a press at (0, 0) for one at the widget's centre.
    static void press(QWidget* widget, QPoint at, Qt::MouseButton button) {
        QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    void pressPrimaryView(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        press(form->controls().primaryView, QPoint(x, y), button);
    }
    void pressGrid(int x, int y) {
        press(form->controls().paletteGrid, QPoint(x + 2, y + 2), Qt::LeftButton);
    } // inside its border
};

TEST_F(PickingTest, PrimaryViewPicksThePixelUnderThePointerAtEitherZoom) {
    open();
    struct Case {
        int zoom;
        QPoint at;
        int colour;
    };
    for (Case c : {Case{1, {0, 0}, 11}, Case{1, {3, 2}, 34}, Case{4, {3, 0}, 11}, Case{4, {4, 0}, 12},
                   Case{4, {15, 11}, 34}}) {
        click(c.zoom == 4 ? "zoomInButton" : "actualSizeButton");
        pressPrimaryView(c.at.x(), c.at.y(), c.zoom == 4 ? Qt::RightButton : Qt::LeftButton);
        EXPECT_EQ(text("colourNumberBox"), QString(" %1").arg(c.colour))
            << c.zoom << " " << c.at.x() << "," << c.at.y();
    }
}

TEST_F(PickingTest, PickShowsTheComponentsTheSwatchAndThePaletteGrid) {
    open();
    pressPrimaryView(0, 0); // draws the grid of pal0
    ASSERT_EQ(form->controls().paletteGrid->pixel(9 * 1 + 4, 9 * 1 + 4),
              255 + 256 * 128); // colour 17: row 1, column 1
    pressGrid(9, 9);
    EXPECT_EQ(text("colourNumberBox"), " 17");
    EXPECT_EQ(text("redBox"), " 255");
    EXPECT_EQ(text("greenBox"), " 128");
    EXPECT_EQ(text("blueBox"), " 0");
    const int64_t orange = 255 + 256 * 128;
    EXPECT_EQ(form->controls().colourSwatch->pixel(1, 1), orange);
    EXPECT_EQ(form->controls().colourSwatch->pixel(18, 18), orange);
    EXPECT_NE(form->controls().colourSwatch->pixel(0, 0), orange);
    EXPECT_NE(form->controls().colourSwatch->pixel(19, 19), orange);
    // The grid covers 0..143 exactly.
    EXPECT_EQ(form->controls().paletteGrid->pixel(143, 143), 255 + 256 * 0 + 65536 * 127);
    EXPECT_EQ(form->controls().paletteGrid->pixel(144, 144), 0xF0F0F0);
}

TEST_F(PickingTest, GridCellsAndItsEdge) {
    open();
    pressPrimaryView(0, 0);
    struct Case {
        QPoint at;
        const char* shown;
    };
    for (Case c : {Case{{8, 8}, " 0"}, Case{{9, 0}, " 1"}, Case{{0, 9}, " 16"}, Case{{143, 143}, " 255"},
                   Case{{144, 10}, " 255"}}) { // (144, 10) lies outside: the earlier pick stays
        pressGrid(c.at.x(), c.at.y());
        EXPECT_EQ(text("colourNumberBox"), c.shown) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(PickingTest, TheCurrentColourIsFramedInThePaletteGrid) {
    open();
    setText("colourNumberBox", "17"); // row 1, column 1
    const QImage& grid = form->controls().paletteGrid->image();
    EXPECT_EQ(grid.pixel(9, 9), qRgb(0, 0, 0));
    EXPECT_EQ(grid.pixel(17, 13), qRgb(0, 0, 0));
    EXPECT_EQ(grid.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(form->controls().paletteGrid->pixel(13, 13), 255 + 256 * 128); // its colour inside
    // The frame moves with the colour; the cell it leaves is whole again.
    setText("colourNumberBox", "0");
    EXPECT_EQ(form->controls().paletteGrid->pixel(9, 9), 255 + 256 * 128);
    EXPECT_EQ(form->controls().paletteGrid->pixel(0, 0), 0);
}

TEST_F(PickingTest, PickOutsideTheImageChangesNothing) {
    open();
    form->controls().primaryView->resizePicture(10, 10); // wider than the 4 x 3 image
    // The grid shows the palette of the picture from the moment it is shown.
    const QImage grid = form->controls().paletteGrid->image();
    EXPECT_NE(grid.pixel(4, 4), 0xFFF0F0F0);
    pressPrimaryView(4, 0);
    pressPrimaryView(0, 3);
    EXPECT_EQ(text("colourNumberBox"), "");
    EXPECT_EQ(form->controls().paletteGrid->image(), grid);
}

TEST_F(PickingTest, PrimaryImageKeepsItsOwnSizeAndPaletteAfterASecondaryDecode) {
    open();
    setText("secondaryNameBox", "u001"); // 9 x 9 in the blue palette
    click("loadSecondImageButton");
    ASSERT_EQ(form->document().carriedPalette(), 1);
    ASSERT_EQ(secondaryPixels().width(), 9);
    pressPrimaryView(5, 0); // beyond the primary image's width 4 though within 9
    EXPECT_EQ(text("colourNumberBox"), "");
    pressPrimaryView(3, 2);
    EXPECT_EQ(text("colourNumberBox"), " 34");
    EXPECT_EQ(form->currentColour().palette(), 0);
    EXPECT_EQ(text("redBox"), " 34"); // the ramp, not the blue palette
    pressGrid(9, 9);
    EXPECT_EQ(text("greenBox"), " 128");
}

// The eyedropper's number is a colour of the secondary picture's palette, as the pen
// paints it there: the swatch, the values and the grid show that palette, until a pick in
// the grid, which refers to the primary picture's palette, shows that one again.
TEST_F(PickingTest, TheEyedropperShowsOnePaletteInTheSwatchAndTheGrid) {
    open();
    setText("secondaryNameBox", "u001"); // all 17, in the blue palette
    click("loadSecondImageButton");
    auto* secondary = control<PictureSurface>("secondaryView");
    auto* grid = control<PictureSurface>("paletteGrid");
    auto* swatch = control<PictureSurface>("colourSwatch");
    const int64_t blue = 65536 * 200;
    const int64_t orange = 255 + 256 * 128;
    const int cell17 = 9 * 1 + 4; // the middle of colour 17's cell, inside its frame
    press(secondary, QPoint(2, 2) + QPoint(secondary->borderWidth(), secondary->borderWidth()),
          Qt::RightButton);
    EXPECT_EQ(text("colourNumberBox"), " 17");
    EXPECT_EQ(text("blueBox"), " 200");
    EXPECT_EQ(swatch->pixel(5, 5), blue);
    EXPECT_EQ(grid->pixel(cell17, cell17), blue);

    pressGrid(9, 9);
    EXPECT_EQ(text("colourNumberBox"), " 17");
    EXPECT_EQ(text("redBox"), " 255");
    EXPECT_EQ(swatch->pixel(5, 5), orange);
    EXPECT_EQ(grid->pixel(cell17, cell17), orange);
}

// Whatever brings another palette into the grid ("Change", a new primary picture after
// the eyedropper), the swatch and the three boxes show the current colour in it.
TEST_F(PickingTest, TheSwatchAndValuesFollowThePaletteTheGridShows) {
    struct Case {
        const char* what;
        std::function<void()> pickThenChangePalette;
        QRgb shown; // colour 17 of the palette shown afterwards
    };
    const Case cases[] = {
        {"Change",
         [this] {
             pressGrid(9, 9); // colour 17 of pal0
             click("changePaletteButton");
             QListWidget* list = form->controls().paletteList;
             emit list->itemClicked(list->item(1)); // u000 now uses pal1
         },
         qRgb(0, 0, 200)},
        {"eyedropper, then another primary picture",
         [this] {
             setText("secondaryNameBox", "u001"); // all 17, in pal1
             click("loadSecondImageButton");
             auto* secondary = form->controls().secondaryView;
             press(secondary, QPoint(2, 2) + QPoint(secondary->borderWidth(), secondary->borderWidth()),
                   Qt::RightButton);
             ASSERT_EQ(text("blueBox"), " 200");
             setText("primaryNameBox", "u000");
             click("loadImageButton"); // its grid: pal0
         },
         qRgb(255, 128, 0)},
    };
    for (const Case& c : cases) {
        open();
        c.pickThenChangePalette();
        const int64_t shown = qRed(c.shown) + 256 * qGreen(c.shown) + 65536 * qBlue(c.shown);
        const int cell17 = 9 * 1 + 4; // the middle of its cell, inside the frame
        ASSERT_EQ(form->controls().paletteGrid->pixel(cell17, cell17), shown) << c.what;
        EXPECT_EQ(text("colourNumberBox"), " 17") << c.what;
        EXPECT_EQ(text("redBox"), QString(" %1").arg(qRed(c.shown))) << c.what;
        EXPECT_EQ(text("greenBox"), QString(" %1").arg(qGreen(c.shown))) << c.what;
        EXPECT_EQ(text("blueBox"), QString(" %1").arg(qBlue(c.shown))) << c.what;
        EXPECT_EQ(form->controls().colourSwatch->pixel(5, 5), shown) << c.what;
    }
}

TEST_F(PickingTest, BothPicksDoNothingBeforeAnyPrimaryDecode) {
    pressPrimaryView(0, 0);
    pressGrid(0, 0);
    EXPECT_EQ(text("colourNumberBox"), "");
    EXPECT_EQ(text("redBox"), "");
}

} // namespace
} // namespace dat::test
