// The collage window: its layout, the placement of appended tiles, scrolling, saving
// and the label's hover rule.
#include "EditorFixture.h"

#include "bitmap/CollagePlacement.h"
#include "ui/widgets/CollageWindow.h"

#include <QLabel>
#include <QScrollBar>

namespace dat::test {
namespace {

// The colour of bare canvas; a pixel that is still white has no tile over it.
const QRgb White = qRgb(255, 255, 255);

// RGB32 pixels read back as opaque colours, so they compare equal to what qRgb gives.
QImage Solid(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Colour of tile k in the tests that append many.
QRgb TileColour(int k) {
    // Red grows by 10 a tile without wrapping up to k = 25, so the 17 tiles used at most differ
    // from one another and from white.
    return qRgb(k * 10 % 256, 100, 200);
}

// Some tests make a CollageWindow on their own and give it tiles directly, others go through the
// editor's append button. The helpers find the window's parts by object name, so those names have
// to stay as they are.
class CollageTest : public EditorTest {
protected:
    // Qt needs its application object before the first widget is made.
    CollageTest() { TestApplication(); }

    template <typename Widget> static Widget* child(QWidget* window, const char* name) {
        auto* found = window->findChild<Widget*>(name);
        // ASSERT cannot be used in a function that returns a value. The failure is recorded with
        // the missing name, and the caller still gets the null pointer.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QRgb canvasPixel(const CollageWindow& window, int x, int y) {
        return window.canvas()->image().pixel(x, y);
    }
    // Sends the move event straight to the widget, so the real pointer's place does not matter. No
    // button is held: this is hovering, not dragging.
    static void moveOver(QWidget* widget, QPoint position) {
        QMouseEvent event(QEvent::MouseMove, position, widget->mapToGlobal(QPointF(position)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    static void clickLabel(CollageWindow& window) {
        QTest::mouseClick(child<QLabel>(&window, "saveLabel"), Qt::LeftButton);
    }
};

TEST_F(CollageTest, TheViewportGrowsWithTheWindowAndTheBarsAndSaveStayBesideIt) {
    CollageWindow window;
    window.show();
    window.resize(440, 263);
    // The window keeps 40 pixels beside the viewport and 33 below it: 440 - 40 = 400 and 263 - 33
    // = 230.
    EXPECT_EQ(child<QWidget>(&window, "collageViewport")->geometry(), QRect(0, 0, 400, 230));
    auto* horizontal = child<QScrollBar>(&window, "collageHorizontalBar");
    auto* vertical = child<QScrollBar>(&window, "collageVerticalBar");
    EXPECT_EQ(horizontal->pos(), QPoint(0, 230));
    EXPECT_EQ(vertical->pos(), QPoint(400, 0));
    // A bar's range is the part of the 960 x 800 canvas that does not show: 960 - 400 = 560 and
    // 800 - 230 = 570.
    EXPECT_EQ(horizontal->maximum(), 560);
    EXPECT_EQ(vertical->maximum(), 570);
    EXPECT_EQ(child<QLabel>(&window, "saveLabel")->pos(), QPoint(404, 234));
    window.resize(100, 100); // no smaller than laid out
    EXPECT_EQ(window.size(), QSize(340, 213));
    EXPECT_EQ(child<QWidget>(&window, "collageViewport")->geometry(), QRect(0, 0, 300, 180));
}

TEST_F(CollageTest, TheWindowIsLaidOutWithTheCanvasAtTheViewportsCorner) {
    CollageWindow window;
    EXPECT_EQ(window.windowTitle(), "Collage");
    EXPECT_EQ(window.size(), QSize(340, 213));
    EXPECT_EQ(child<QWidget>(&window, "collageViewport")->geometry(), QRect(0, 0, 300, 180));
    auto* canvas = child<PictureSurface>(&window, "collageCanvas");
    EXPECT_EQ(canvas->geometry(), QRect(0, 0, 960, 800));
    EXPECT_EQ(canvas->image().size(), QSize(960, 800));
    EXPECT_EQ(canvasPixel(window, 500, 400), White);
    auto* horizontal = child<QScrollBar>(&window, "collageHorizontalBar");
    auto* vertical = child<QScrollBar>(&window, "collageVerticalBar");
    EXPECT_EQ(horizontal->pos(), QPoint(0, 180));
    EXPECT_EQ(vertical->pos(), QPoint(300, 0));
    // At the first size the hidden part is 960 - 300 = 660 across and 800 - 180 = 620 down.
    EXPECT_EQ(horizontal->maximum(), 660);
    EXPECT_EQ(vertical->maximum(), 620);
    EXPECT_EQ(horizontal->value(), 0);
    auto* label = child<QLabel>(&window, "saveLabel");
    EXPECT_EQ(label->text(), "Save");
    EXPECT_EQ(label->pos(), QPoint(304, 184));

    horizontal->setValue(123);
    vertical->setValue(45);
    // Scrolling moves the canvas under the fixed viewport, so its position is the bars' values
    // with the sign turned.
    EXPECT_EQ(canvas->pos(), QPoint(-123, -45));
}

TEST_F(CollageTest, TilesGoSixteenARowAndNeverOverlap) {
    CollageWindow window;
    // The layout remembers where the next tile goes and is passed to each append. A window with an
    // empty canvas therefore gets a layout of its own, as mixed does below.
    CollageLayout layout;
    for (int k = 0; k < 17; ++k)
        EXPECT_TRUE(window.appendTile(Solid(60, 30, TileColour(k)), layout));
    EXPECT_EQ(canvasPixel(window, 0, 0), TileColour(0));
    EXPECT_EQ(canvasPixel(window, 959, 29), TileColour(15)); // 16 x 60 fills the row exactly
    EXPECT_EQ(canvasPixel(window, 0, 30), TileColour(16));   // the 17th starts row 1 at (0, h)
    EXPECT_EQ(canvasPixel(window, 60, 30), White);
    // A page step of the bars is one tile, here 60 x 30.
    EXPECT_EQ(child<QScrollBar>(&window, "collageHorizontalBar")->pageStep(), 60);
    EXPECT_EQ(child<QScrollBar>(&window, "collageVerticalBar")->pageStep(), 30);

    // Five tiles of mixed sizes: each beside the one before, a new row below the tallest.
    CollageWindow mixed;
    CollageLayout mixedLayout;
    // Worked through: 400 + 300 = 700 fits in 960, but 300 more makes 1000, so the third tile
    // starts a row at y = 100, below the taller of the first two. The 64 x 64 tile goes beside it
    // at x = 300. The last is as wide as the canvas and starts a row at 100 + 80 = 180.
    const QSize sizes[] = {{400, 100}, {300, 50}, {300, 80}, {64, 64}, {960, 20}};
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(mixed.appendTile(Solid(sizes[k].width(), sizes[k].height(), TileColour(k)), mixedLayout));
    EXPECT_EQ(canvasPixel(mixed, 399, 99), TileColour(0));
    EXPECT_EQ(canvasPixel(mixed, 400, 49), TileColour(1));
    EXPECT_EQ(canvasPixel(mixed, 400, 50), White) << "nothing under the shorter tile";
    EXPECT_EQ(canvasPixel(mixed, 0, 100), TileColour(2)) << "300 more would cross the edge";
    EXPECT_EQ(canvasPixel(mixed, 300, 100), TileColour(3));
    EXPECT_EQ(canvasPixel(mixed, 959, 180), TileColour(4));
    // The row at 180 is full and ends at 200; a tile 700 high from there would reach 900, past the
    // canvas's 800.
    EXPECT_FALSE(mixed.appendTile(Solid(10, 700, qRgb(9, 9, 9)), mixedLayout)) << "fits nowhere";
}

TEST_F(CollageTest, APictureThatFitsNowhereIsRefusedWithAMessage) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 250, 10, EncodedRows(250, 10, [](int x, int) { return x; }));
    open(archive);
    QTest::mouseClick(form->controls().zoomInButton, Qt::LeftButton); // 1000 pixels wide at zoom 4
    QTest::mouseClick(form->controls().appendToCollageButton, Qt::LeftButton);
    // The picture is wider than the 960 of the canvas, so even an empty one has no place for it. A
    // refused tile is not counted.
    EXPECT_EQ(form->collageCursor, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("does not fit")) << messages[0].toStdString();
}

TEST_F(CollageTest, AtZoomFourFortyPixelImagesGoSixToARow) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 40, 40, EncodedRows(40, 40, [](int x, int) { return x; }));
    open(archive);
    QTest::mouseClick(form->controls().zoomInButton, Qt::LeftButton);
    ASSERT_EQ(form->controls().primaryView->image().size(), QSize(160, 160));
    // Each tile is 40 * 4 = 160 pixels wide, so six make exactly 960 and the seventh click has to
    // start a new row.
    for (int k = 0; k < 7; ++k)
        QTest::mouseClick(form->controls().appendToCollageButton, Qt::LeftButton);
    ASSERT_FALSE(form->collageWindow.isNull());
    EXPECT_TRUE(form->collageWindow->isVisible());
    EXPECT_EQ(form->collageCursor, 7);
    const CollageWindow& window = *form->collageWindow;
    // EncodedRows counts columns from 1, so a tile begins with index 1 and ends with index 40.
    EXPECT_EQ(canvasPixel(window, 0, 0), RampColour(1));
    EXPECT_EQ(canvasPixel(window, 800 + 159, 159), RampColour(40)); // the sixth ends at 960
    EXPECT_EQ(canvasPixel(window, 0, 160), RampColour(1));          // the seventh starts row 1
    EXPECT_EQ(canvasPixel(window, 160, 160), White);
}

TEST_F(CollageTest, ClosingTheWindowStartsAnEmptyCanvasButTheCountGoesOn) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 8, 6, EncodedRows(8, 6, [](int, int) { return 50; }));
    open(archive);
    for (int k = 0; k < 3; ++k)
        QTest::mouseClick(form->controls().appendToCollageButton, Qt::LeftButton);
    // A QPointer turns null when its window is destroyed, which is how the test sees the deletion.
    QPointer<CollageWindow> first = form->collageWindow;
    ASSERT_TRUE(first);
    first->close();
    // Closing the window only schedules its deletion. No event loop runs here, so the pending
    // deletion is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_TRUE(form->collageWindow.isNull());

    QTest::mouseClick(form->controls().appendToCollageButton, Qt::LeftButton);
    ASSERT_FALSE(form->collageWindow.isNull());
    EXPECT_EQ(canvasPixel(*form->collageWindow, 0, 0), White);
    // The placement goes on from the closed window: three tiles of 8 pixels came before, so the
    // fourth lands at x = 24 and the places before it stay white.
    EXPECT_EQ(canvasPixel(*form->collageWindow, 3 * 8, 0), RampColour(50));
    EXPECT_EQ(child<QScrollBar>(form->collageWindow, "collageHorizontalBar")->value(), 0);
    EXPECT_EQ(form->collageCursor, 4);
}

// The canvas before was full: the next tile has no room after the last one placed, and a
// new, empty canvas takes it at its top-left rather than refusing every append.
TEST_F(CollageTest, AReopenedCanvasTakesTilesAgainAfterTheClosedOneWasFull) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 480, 400, EncodedRows(480, 400, [](int, int) { return 50; }));
    open(archive);
    // Each tile is 480 x 400, a quarter of the canvas, so the fifth is refused with a message and
    // the count stays at 4.
    for (int k = 0; k < 5; ++k) // four fill the canvas, the fifth fits nowhere on it
        QTest::mouseClick(form->controls().appendToCollageButton, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(form->collageCursor, 4);
    QPointer<CollageWindow> first = form->collageWindow;
    ASSERT_TRUE(first);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(first);

    QTest::mouseClick(form->controls().appendToCollageButton, Qt::LeftButton);
    EXPECT_EQ(messages.size(), 1u) << messages.back().toStdString();
    ASSERT_FALSE(form->collageWindow.isNull());
    EXPECT_EQ(canvasPixel(*form->collageWindow, 0, 0), RampColour(50));
    // The tile's far corner is checked too, and the white pixel just right of it shows that the
    // new canvas holds this one tile.
    EXPECT_EQ(canvasPixel(*form->collageWindow, 479, 399), RampColour(50));
    EXPECT_EQ(canvasPixel(*form->collageWindow, 480, 0), White);
    EXPECT_EQ(form->collageCursor, 5);
}

TEST_F(CollageTest, SaveWritesTheWholeCanvasAndReplacesTheEarlierFile) {
    CollageWindow window;
    CollageLayout layout;
    window.appendTile(Solid(10, 10, qRgb(255, 0, 0)), layout);
    clickLabel(window);
    const std::filesystem::path file = folder / "collage.bmp";
    QImage saved(QString::fromStdString(file.string()));
    ASSERT_EQ(saved.size(), QSize(960, 800));
    EXPECT_EQ(saved.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(saved.pixel(959, 799), White);
    const std::string bytes = ReadWholeFile(file);
    // The low byte of the depth in the bitmap's header: 24 bits a pixel.
    EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 24);

    window.appendTile(Solid(10, 10, qRgb(0, 0, 255)), layout);
    clickLabel(window);
    // The second tile stands beside the first, from x = 10 to 19, so a blue pixel at (15, 5) means
    // that the file was written anew and not kept from the first save.
    EXPECT_EQ(QImage(QString::fromStdString(file.string())).pixel(15, 5), qRgb(0, 0, 255));

    // A save that cannot be written is reported.
    std::filesystem::remove(file);
    // A folder on the file's name makes the write fail. The sink is set before the click so that
    // the report lands in the list.
    std::filesystem::create_directory(file);
    std::vector<QString> reported;
    window.messageSink = [&](const QString& text) { reported.push_back(text); };
    clickLabel(window);
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(CollageTest, TheLabelTurnsBoldUnderTheMouseAndNormalOnlyOverTheBareForm) {
    CollageWindow window;
    window.show();
    auto* label = child<QLabel>(&window, "saveLabel");
    EXPECT_FALSE(label->font().bold());
    moveOver(label, QPoint(2, 2));
    EXPECT_TRUE(label->font().bold());
    // Leaving the label for the canvas or a bar does not undo the bold; each of these moves has to
    // leave it as it is.
    moveOver(child<QWidget>(&window, "collageCanvas"), QPoint(50, 50));
    moveOver(child<QWidget>(&window, "collageHorizontalBar"), QPoint(5, 5));
    moveOver(child<QWidget>(&window, "collageVerticalBar"), QPoint(5, 5));
    EXPECT_TRUE(label->font().bold());
    moveOver(&window, QPoint(330, 205)); // below and right of everything
    EXPECT_FALSE(label->font().bold());
}

} // namespace
} // namespace dat::test
