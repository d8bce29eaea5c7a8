#include "bitmap/CollagePlacement.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

TEST(TilePosition, FillsRowsOfSixteenTiles) {
    EXPECT_EQ(TilePosition(0, 40, 30), (TilePoint{0, 0}));
    EXPECT_EQ(TilePosition(3, 40, 30), (TilePoint{120, 0}));
    EXPECT_EQ(TilePosition(15, 40, 30), (TilePoint{600, 0}));
    EXPECT_EQ(TilePosition(16, 40, 30), (TilePoint{0, 30})); // the 17th append
    EXPECT_EQ(TilePosition(33, 40, 30), (TilePoint{40, 60}));
}

TEST(TilePosition, SixtyPixelTilesFillARowAndWiderOnesFallOff) {
    EXPECT_EQ(TilePosition(15, 60, 60).x + 60, CollageWidth);
    EXPECT_TRUE(TileTouchesCanvas(TilePosition(15, 60, 60), 60, 60));
    EXPECT_FALSE(TileTouchesCanvas(TilePosition(15, 64, 64), 64, 64)); // starts at 960
    // Zoom 4 on a 40 x 40 image: six columns fit, rows from the sixth on are lost.
    EXPECT_TRUE(TileTouchesCanvas(TilePosition(5, 160, 160), 160, 160));
    EXPECT_FALSE(TileTouchesCanvas(TilePosition(6, 160, 160), 160, 160));
    EXPECT_TRUE(TileTouchesCanvas(TilePosition(16 * 4, 160, 160), 160, 160));
    EXPECT_FALSE(TileTouchesCanvas(TilePosition(16 * 5, 160, 160), 160, 160));
}

TEST(TilePosition, LargeCountsDoNotOverflow) {
    EXPECT_EQ(TilePosition(2147483647, 32767, 32767).y, int64_t{32767} * (2147483647 / 16));
}

} // namespace
} // namespace dat
