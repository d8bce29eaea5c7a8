/*
 * Checks how tiles are laid out on a canvas of 960 x 800: left to right, with a new row below the
 * tallest tile of the last one when the width runs out. A tile that does not fit gets no position
 * and leaves the layout as it was. Since the layout keeps its state between calls, the order of
 * the tiles decides the result.
 */
#include "bitmap/CollagePlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace dat {
namespace {

struct Size {
    int w;
    int h;
};

// Starts with an empty layout and keeps refused tiles as empty entries, so that corners[k] belongs
// to tiles[k].
std::vector<std::optional<TilePoint>> Place(const std::vector<Size>& tiles) {
    CollageLayout layout;
    std::vector<std::optional<TilePoint>> corners;
    for (const Size& tile : tiles)
        corners.push_back(layout.place(tile.w, tile.h));
    return corners;
}

TEST(CollageLayout, EqualTilesGoSixteenARow) {
    const auto corners = Place(std::vector<Size>(34, Size{60, 30}));
    for (int k = 0; k < 34; ++k)
        EXPECT_EQ(corners[k], (TilePoint{60 * (k % 16), 30 * (k / 16)})) << k;
    // Six 160-pixel tiles fill a row; the seventh starts the next one.
    const auto zoomed = Place(std::vector<Size>(31, Size{160, 160}));
    // Five rows of 160 fill the height of 800, so 6 * 5 = 30 tiles fit and the thirty-first is
    // refused.
    EXPECT_EQ(zoomed[5], (TilePoint{800, 0}));
    EXPECT_EQ(zoomed[6], (TilePoint{0, 160}));
    EXPECT_EQ(zoomed[29], (TilePoint{800, 640}));
    EXPECT_FALSE(zoomed[30]) << "the canvas is full";
}

TEST(CollageLayout, TilesOfMixedSizesNeverOverlapNorLeaveTheCanvas) {
    // The first three tiles reach x 900, so the fourth starts a row at 200, the height of the
    // second. The fifth needs the whole width and goes to 250, ending at 260. There 700 more would
    // reach 960, past 800.
    const std::vector<Size> tiles{{100, 40}, {300, 200}, {500, 10}, {200, 50},
                                  {960, 10}, {10, 700},  {20, 20}};
    const auto corners = Place(tiles);
    EXPECT_EQ(corners[0], (TilePoint{0, 0}));
    EXPECT_EQ(corners[1], (TilePoint{100, 0}));
    EXPECT_EQ(corners[2], (TilePoint{400, 0}));
    EXPECT_EQ(corners[3], (TilePoint{0, 200})) << "below the tallest of the row before";
    EXPECT_EQ(corners[4], (TilePoint{0, 250}));
    EXPECT_FALSE(corners[5]) << "700 rows fit nowhere below 260";
    EXPECT_EQ(corners[6], (TilePoint{0, 260})) << "a refused tile takes no room";
    for (size_t a = 0; a < tiles.size(); ++a) {
        if (!corners[a])
            continue;
        EXPECT_LE(corners[a]->x + tiles[a].w, CollageWidth);
        EXPECT_LE(corners[a]->y + tiles[a].h, CollageHeight);
        for (size_t b = a + 1; b < tiles.size(); ++b) {
            if (!corners[b])
                continue;
            // Two tiles are apart when one ends at or before the start of the other in x or in y;
            // shared edges are allowed.
            const bool apart =
                corners[a]->x + tiles[a].w <= corners[b]->x || corners[b]->x + tiles[b].w <= corners[a]->x ||
                corners[a]->y + tiles[a].h <= corners[b]->y || corners[b]->y + tiles[b].h <= corners[a]->y;
            EXPECT_TRUE(apart) << a << " and " << b;
        }
    }
}

TEST(CollageLayout, RefusesTilesLargerThanTheCanvasOrEmpty) {
    CollageLayout layout;
    EXPECT_FALSE(layout.place(961, 10));
    EXPECT_FALSE(layout.place(10, 801));
    EXPECT_FALSE(layout.place(0, 10));
    EXPECT_FALSE(layout.place(32767, 32767));
    // The whole canvas is still free after four refusals, and once it is taken not even one pixel
    // fits.
    EXPECT_EQ(layout.place(960, 800), (TilePoint{0, 0}));
    EXPECT_FALSE(layout.place(1, 1));
    EXPECT_EQ(layout.placed(), 1);
}

} // namespace
} // namespace dat
