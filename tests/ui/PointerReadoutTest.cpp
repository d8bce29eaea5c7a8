// The status bar's readout of where the pointer is, through the real views.
#include "MainWindowFixture.h"

#include "ui/views/PictureView.h"

#include <QApplication>
#include <QMouseEvent>

namespace dat::test {
namespace {

using View = EditorDocument::View;

class PointerReadoutTest : public MainWindowTest {
protected:
    PointerReadoutTest() {
        Palette colours = RampPalette();
        colours[7] = {10, 20, 30};
        colours[9] = {200, 100, 50};
        ArchiveBuilder archive;
        archive.palette("pal0", colours);
        // u000: 4 x 3, colour 7 but for 9 at (3, 2); u001: 6 x 5 of 9.
        archive.image("u000", "pal0", 4, 3,
                      EncodedRows(4, 3, [](int x, int y) { return x == 3 && y == 2 ? 9 : 7; }));
        archive.image("u001", "pal0", 6, 5, SolidRows(6, 5, 9));
        writeAndOpen(archive);
        click("loadImageButton");
        setText("secondaryNameBox", "u001");
        click("loadSecondImageButton");
    }
    // The pointer moves, no button held, to the middle of cell (x, y) of a view.
    void hover(View view, int x, int y) {
        PictureCanvas& canvas = form->pictureView(view).canvas();
        const double side = canvas.cellSize(form->zoomOf(view));
        const QPointF at((x - 0.5) * side, (y - 0.5) * side);
        QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&canvas, &move);
    }
    QString readout() const {
        return QStringList{caption("pointerCellLabel"), caption("pointerColourLabel"),
                           caption("viewZoomLabel"), caption("pictureSizeLabel")}
            .join(" | ");
    }
};

TEST_F(PointerReadoutTest, FollowsThePointerAtEveryZoomAndInEitherView) {
    hover(View::Primary, 3, 2);
    EXPECT_EQ(readout(), "3, 2 | 9: RGB 200, 100, 50 | 1x | 4 x 3");
    form->setViewZoom(View::Primary, 4);
    EXPECT_EQ(caption("viewZoomLabel"), "4x");
    hover(View::Primary, 4, 3);
    EXPECT_EQ(readout(), "4, 3 | 7: RGB 10, 20, 30 | 4x | 4 x 3");

    hover(View::Secondary, 6, 1);
    EXPECT_EQ(readout(), "6, 1 | 9: RGB 200, 100, 50 | 1x | 6 x 5");
    // Beyond the picture (the secondary canvas covers its viewport) nothing is under it.
    hover(View::Secondary, 7, 1);
    EXPECT_EQ(readout(), " |  | 1x | 6 x 5");
}

TEST_F(PointerReadoutTest, ClearsWhenThePointerLeavesAndFollowsAPaint) {
    hover(View::Secondary, 2, 2);
    setText("colourNumberBox", "7");
    control<QAction>("penAction")->trigger();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1.5, 1.5), QPointF(), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(form->controls().secondaryView, &press); // the pen paints (2, 2)
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1.5, 1.5), QPointF(), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->controls().secondaryView, &release);
    ASSERT_EQ(secondaryPixels().at(2, 2), 7);
    EXPECT_EQ(caption("pointerColourLabel"), "7: RGB 10, 20, 30");

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form->controls().secondaryView, &leave);
    EXPECT_EQ(readout(), " |  | 1x | 6 x 5");
}

} // namespace
} // namespace dat::test
