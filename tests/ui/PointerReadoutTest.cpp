// The status bar's readout of where the pointer is, through the real views.
#include "TwoPicturesFixture.h"

#include "ui/views/PictureView.h"

#include <QApplication>

namespace dat::test {
namespace {

using View = EditorDocument::View;

class PointerReadoutTest : public TwoPicturesTest {
protected:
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
    paint(2, 2, 7);
    ASSERT_EQ(secondaryPixels().at(2, 2), 7);
    EXPECT_EQ(caption("pointerColourLabel"), "7: RGB 10, 20, 30");

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form->controls().secondaryView, &leave);
    EXPECT_EQ(readout(), " |  | 1x | 6 x 5");
}

} // namespace
} // namespace dat::test
