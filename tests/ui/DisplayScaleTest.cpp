// The views at the display's scale: run by ctest also with QT_SCALE_FACTOR 1.25, 1.5 and
// 2, where a zoom of 1 or 3 is no whole number of device pixels.
#include "MainWindowFixture.h"

#include <QAction>
#include <QComboBox>

#include <cmath>
#include <vector>

namespace dat::test {
namespace {

class DisplayScale : public MainWindowTest {};

// The lengths of the runs of one colour along device row y of the view as shown.
std::vector<int> RunLengths(QWidget* view, int y, int runs) {
    const QImage shown = view->grab().toImage();
    std::vector<int> lengths;
    int start = 0;
    for (int x = 1; x <= shown.width() && static_cast<int>(lengths.size()) < runs; ++x)
        if (x == shown.width() || shown.pixel(x, y) != shown.pixel(start, y)) {
            lengths.push_back(x - start);
            start = x;
        }
    return lengths;
}

TEST_F(DisplayScale, EveryImagePixelCoversTheSameWholeNumberOfDevicePixels) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 12, 12, EncodedRows(12, 12, [](int x, int y) { return 1 + (x + y) % 2; }));
    writeAndOpen(archive);
    setText("secondaryNameBox", "u000");
    click("loadSecondImageButton");
    control<QAction>("pixelGridAction")->trigger(); // off: the runs are whole cells
    const double scale = form->controls().primaryView->devicePixelRatioF();
    for (const char* boxName : {"primaryZoomBox", "secondaryZoomBox"}) {
        auto* box = control<QComboBox>(boxName);
        QWidget* view = std::string(boxName) == "primaryZoomBox"
                            ? static_cast<QWidget*>(form->controls().primaryView)
                            : form->controls().secondaryView;
        for (int zoom : {1, 2, 3, 4, 6, 8}) {
            box->setCurrentIndex(box->findData(zoom));
            emit box->activated(box->currentIndex());
            const int cell = static_cast<int>(std::lround(zoom * scale));
            const std::vector<int> expected(12, cell);
            for (int y : {0, cell, 5 * cell + cell / 2})
                EXPECT_EQ(RunLengths(view, y, 12), expected) << boxName << " zoom " << zoom << " row " << y;
        }
    }
}

TEST_F(DisplayScale, APressPicksThePixelDrawnUnderIt) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 12, 12, EncodedRows(12, 12, [](int x, int) { return x; }));
    writeAndOpen(archive);
    auto* box = control<QComboBox>("primaryZoomBox");
    PictureSurface* view = form->controls().primaryView;
    const double scale = view->devicePixelRatioF();
    for (int zoom : {1, 3, 6}) {
        box->setCurrentIndex(box->findData(zoom));
        emit box->activated(box->currentIndex());
        const int cell = static_cast<int>(std::lround(zoom * scale));
        // The first logical pixel whose device pixels lie wholly in column 8.
        const int x = static_cast<int>(std::ceil(7 * cell / scale));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x + 0.25, 1), view->mapToGlobal(QPointF(x, 1)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        EXPECT_EQ(text("colourNumberBox"), " 8") << "zoom " << zoom;
        EXPECT_EQ(view->image().size(), QSize(12 * zoom, 12 * zoom)); // stored bitmaps keep the zoom
    }
}

// Every point of the view tells the cell drawn under it: the device pixel the point falls
// in lies in that cell's square, at each zoom and at each display scale; points left of or
// above the picture tell cell 0 and those past it a cell beyond the picture.
TEST_F(DisplayScale, EveryPointTellsTheCellDrawnUnderIt) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 12, 12, SolidRows(12, 12, 3));
    writeAndOpen(archive);
    setText("secondaryNameBox", "u000");
    click("loadSecondImageButton");
    PictureView& view = form->pictureView(EditorDocument::View::Secondary);
    PictureCanvas& canvas = view.canvas();
    const double scale = canvas.devicePixelRatioF();
    std::vector<QPoint> pressed;
    QObject::connect(&view, &PictureView::cellPressed,
                     [&pressed](const CellEvent& event) { pressed.push_back(event.cell); });
    auto* box = control<QComboBox>("secondaryZoomBox");
    for (int zoom : {1, 2, 3, 6}) {
        box->setCurrentIndex(box->findData(zoom));
        emit box->activated(box->currentIndex());
        ASSERT_EQ(view.zoom(), zoom);
        const int cell = static_cast<int>(std::lround(zoom * scale)); // device pixels a side
        for (double x = 0.25; x < 13 * zoom; x += 0.5) {
            const int device = static_cast<int>(std::floor(x * scale));
            EXPECT_EQ(canvas.cellAt({x, x}), QPoint(device / cell + 1, device / cell + 1))
                << "zoom " << zoom << " x " << x;
        }
        EXPECT_EQ(canvas.cellAt({-0.5, 0.25 - zoom}), QPoint(0, 0)) << zoom;
        // A press reaches the view's signal as the cell it maps to, with its buttons and keys.
        pressed.clear();
        const QPointF at(7.25 * zoom, 0.5);
        QMouseEvent press(QEvent::MouseButtonPress, at, canvas.mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::AltModifier);
        QApplication::sendEvent(&canvas, &press);
        ASSERT_EQ(pressed.size(), 1u);
        EXPECT_EQ(pressed[0], canvas.cellAt(at)) << zoom;
    }
}

} // namespace
} // namespace dat::test
