/*
 * Checks which cells FloodFillArea returns for a start cell on small grids written as digit
 * strings. Filled paints the returned cells with 9 on a copy, so a wrong area shows up as a
 * readable picture. Sizes and repeats, which such a picture would hide, are checked on the raw
 * cell list.
 */
#include "image/FloodFill.h"

#include "support/PixelRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dat {
namespace {

using test::DigitsOf;
using test::GridOfDigits;

// The grid with the area filled with 9, as rows of digits.
std::vector<std::string> Filled(const PixelGrid& grid, int x, int y) {
    PixelGrid filled = grid;
    for (const GridCell& cell : FloodFillArea(grid, x, y))
        filled.set(cell.x, cell.y, 9);
    return DigitsOf(filled);
}

TEST(FloodFill, FillsTheFourConnectedAreaOnly) {
    struct Case {
        const char* what;
        std::vector<std::string> grid;
        int x, y;
        std::vector<std::string> expected;
    };
    // Start positions count from 1, with x first, so 3, 3 is the hole in the middle of the ring.
    const Case cases[] = {
        {"inside an outline",
         {"00000", "01110", "01010", "01110", "00000"},
         3,
         3,
         {"00000", "01110", "01910", "01110", "00000"}},
        {"outside it, round the outline",
         {"00000", "01110", "01010", "01110", "00000"},
         1,
         1,
         {"99999", "91119", "91019", "91119", "99999"}},
        {"no leak through a diagonal gap",
         {"0100", "1000", "0001", "0010"},
         1,
         1,
         {"9100", "1000", "0001", "0010"}},
        {"a U shape reached from one arm",
         {"0101", "0101", "0001", "1111"},
         1,
         1,
         {"9191", "9191", "9991", "1111"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Filled(GridOfDigits(c.grid), c.x, c.y), c.expected) << c.what;
}

TEST(FloodFill, OutsideTheGridIsNothingAndEveryCellComesOnce) {
    const PixelGrid grid = GridOfDigits({"000", "000"});
    // Each start lies one step outside a grid of 3 columns and 2 rows.
    EXPECT_TRUE(FloodFillArea(grid, 0, 1).empty());
    EXPECT_TRUE(FloodFillArea(grid, 4, 1).empty());
    EXPECT_TRUE(FloodFillArea(grid, 1, 3).empty());

    // A comb of one-pixel teeth: many spans, each cell once.
    PixelGrid comb(301, 300, 0);
    for (int x = 2; x <= 301; x += 2)
        for (int y = 1; y < 300; ++y)
            comb.set(x, y, 1);
    // Row 300 stays 0 and joins the 151 odd columns, so the area is 151 * 299 + 301 = 45450 cells.
    std::vector<GridCell> area = FloodFillArea(comb, 1, 1);
    EXPECT_EQ(area.size(), size_t{151} * 299 + 301);
    // Sorting brings equal cells together, which adjacent_find needs to see a repeat.
    std::sort(area.begin(), area.end(),
              [](GridCell a, GridCell b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    EXPECT_EQ(std::adjacent_find(area.begin(), area.end()), area.end());
}

} // namespace
} // namespace dat
