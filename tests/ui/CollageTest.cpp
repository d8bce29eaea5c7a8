// The collage window: its layout, the placement of appended tiles, scrolling, saving
// and the label's hover rule.
#include "EditorFixture.h"

#include "bitmap/CollagePlacement.h"
#include "bitmap/qt/Form2.h"

#include <QLabel>
#include <QScrollBar>

namespace dat::test {
namespace {

const QRgb White = qRgb(255, 255, 255);

QImage Solid(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Colour of tile k in the tests that append many.
QRgb TileColour(int k) {
    return qRgb(k * 10 % 256, 100, 200);
}

class CollageTest : public EditorTest {
protected:
    CollageTest() { TestApplication(); }

    template <typename Widget> static Widget* child(QWidget* window, const char* name) {
        auto* found = window->findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QRgb canvasPixel(const Form2& window, int x, int y) {
        return window.canvas()->image().pixel(x, y);
    }
    static void moveOver(QWidget* widget, QPoint position) {
        QMouseEvent event(QEvent::MouseMove, position, widget->mapToGlobal(QPointF(position)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    static void clickLabel(Form2& window) {
        QTest::mouseClick(child<QLabel>(&window, "Label1"), Qt::LeftButton);
    }
};

TEST_F(CollageTest, TheWindowIsLaidOutWithTheCanvasAtTheViewportsCorner) {
    Form2 window;
    EXPECT_EQ(window.windowTitle(), "Form2");
    EXPECT_EQ(window.size(), QSize(340, 213));
    EXPECT_EQ(child<QWidget>(&window, "Picture1")->geometry(), QRect(0, 0, 300, 180));
    auto* canvas = child<PictureSurface>(&window, "Picture2");
    EXPECT_EQ(canvas->geometry(), QRect(0, 0, 960, 800));
    EXPECT_EQ(canvas->image().size(), QSize(960, 800));
    EXPECT_EQ(canvasPixel(window, 500, 400), White);
    auto* horizontal = child<QScrollBar>(&window, "HScroll1");
    auto* vertical = child<QScrollBar>(&window, "VScroll1");
    EXPECT_EQ(horizontal->pos(), QPoint(0, 180));
    EXPECT_EQ(vertical->pos(), QPoint(300, 0));
    EXPECT_EQ(horizontal->maximum(), 660);
    EXPECT_EQ(vertical->maximum(), 620);
    EXPECT_EQ(horizontal->value(), 0);
    auto* label = child<QLabel>(&window, "Label1");
    EXPECT_EQ(label->text(), "Save");
    EXPECT_EQ(label->pos(), QPoint(304, 184));

    horizontal->setValue(123);
    vertical->setValue(45);
    EXPECT_EQ(canvas->pos(), QPoint(-123, -45));
}

TEST_F(CollageTest, TilesGoSixteenARowEachPlacedByItsOwnSize) {
    Form2 window;
    for (int k = 0; k < 17; ++k)
        window.appendTile(Solid(60, 30, TileColour(k)), k);
    EXPECT_EQ(canvasPixel(window, 0, 0), TileColour(0));
    EXPECT_EQ(canvasPixel(window, 959, 29), TileColour(15)); // 16 x 60 fills the row exactly
    EXPECT_EQ(canvasPixel(window, 0, 30), TileColour(16));   // the 17th starts row 1 at (0, h)
    EXPECT_EQ(canvasPixel(window, 60, 30), White);
    EXPECT_EQ(child<QScrollBar>(&window, "HScroll1")->pageStep(), 60);
    EXPECT_EQ(child<QScrollBar>(&window, "VScroll1")->pageStep(), 30);

    // 64-pixel tiles: the 16th would start at 960 and is lost; a larger tile may overlap.
    Form2 wide;
    for (int k = 0; k < 16; ++k)
        wide.appendTile(Solid(64, 10, TileColour(k)), k);
    EXPECT_EQ(canvasPixel(wide, 959, 5), TileColour(14));
    wide.appendTile(Solid(100, 100, qRgb(1, 2, 3)), 16); // row 1 of 100-pixel tiles: y = 100
    EXPECT_EQ(canvasPixel(wide, 99, 100), qRgb(1, 2, 3));
    wide.appendTile(Solid(10, 10, qRgb(9, 9, 9)), 100000); // far off the canvas: nothing
    EXPECT_EQ(canvasPixel(wide, 0, 0), TileColour(0));
}

TEST_F(CollageTest, AtZoomFourFortyPixelImagesGiveSixColumnsAndFiveRows) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 40, 40, EncodedRows(40, 40, [](int x, int) { return x; }));
    open(archive);
    QTest::mouseClick(form->Command7, Qt::LeftButton);
    ASSERT_EQ(form->Picture1->image().size(), QSize(160, 160));
    for (int k = 0; k < 7; ++k)
        QTest::mouseClick(form->Command16, Qt::LeftButton);
    ASSERT_FALSE(form->CollageWindow.isNull());
    EXPECT_TRUE(form->CollageWindow->isVisible());
    EXPECT_EQ(form->CollageKntr, 7);
    const Form2& window = *form->CollageWindow;
    EXPECT_EQ(canvasPixel(window, 0, 0), RampColour(1));
    EXPECT_EQ(canvasPixel(window, 800 + 159, 159), RampColour(40)); // the sixth ends at 960
    EXPECT_EQ(canvasPixel(window, 0, 160), White);
}

TEST_F(CollageTest, ClosingTheWindowStartsAnEmptyCanvasButTheCountGoesOn) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 8, 6, EncodedRows(8, 6, [](int, int) { return 50; }));
    open(archive);
    for (int k = 0; k < 3; ++k)
        QTest::mouseClick(form->Command16, Qt::LeftButton);
    QPointer<Form2> first = form->CollageWindow;
    ASSERT_TRUE(first);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_TRUE(form->CollageWindow.isNull());

    QTest::mouseClick(form->Command16, Qt::LeftButton);
    ASSERT_FALSE(form->CollageWindow.isNull());
    EXPECT_EQ(canvasPixel(*form->CollageWindow, 0, 0), White);
    EXPECT_EQ(canvasPixel(*form->CollageWindow, 3 * 8, 0), RampColour(50));
    EXPECT_EQ(child<QScrollBar>(form->CollageWindow, "HScroll1")->value(), 0);
    EXPECT_EQ(form->CollageKntr, 4);
}

TEST_F(CollageTest, SaveWritesTheWholeCanvasAndReplacesTheEarlierFile) {
    Form2 window;
    window.appendTile(Solid(10, 10, qRgb(255, 0, 0)), 0);
    clickLabel(window);
    const std::filesystem::path file = folder / "collage.bmp";
    QImage saved(QString::fromStdString(file.string()));
    ASSERT_EQ(saved.size(), QSize(960, 800));
    EXPECT_EQ(saved.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(saved.pixel(959, 799), White);
    const std::string bytes = ReadWholeFile(file);
    EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 24);

    window.appendTile(Solid(10, 10, qRgb(0, 0, 255)), 1);
    clickLabel(window);
    EXPECT_EQ(QImage(QString::fromStdString(file.string())).pixel(15, 5), qRgb(0, 0, 255));

    // A save that cannot be written is reported.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    std::vector<QString> reported;
    window.messageSink = [&](const QString& text) { reported.push_back(text); };
    clickLabel(window);
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(CollageTest, TheLabelTurnsBoldUnderTheMouseAndNormalOnlyOverTheBareForm) {
    Form2 window;
    window.show();
    auto* label = child<QLabel>(&window, "Label1");
    EXPECT_FALSE(label->font().bold());
    moveOver(label, QPoint(2, 2));
    EXPECT_TRUE(label->font().bold());
    moveOver(child<QWidget>(&window, "Picture2"), QPoint(50, 50));
    moveOver(child<QWidget>(&window, "HScroll1"), QPoint(5, 5));
    moveOver(child<QWidget>(&window, "VScroll1"), QPoint(5, 5));
    EXPECT_TRUE(label->font().bold());
    moveOver(&window, QPoint(330, 205)); // below and right of everything
    EXPECT_FALSE(label->font().bold());
}

} // namespace
} // namespace dat::test
