#include "image/LineWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dat {
namespace {

// In every octant (and along the axes and diagonals) the walk starts and ends on its
// ends, steps one cell along the longer axis each time with no gap, and stays within
// half a cell of the ideal line.
TEST(LineWalk, JoinsItsEndsWithoutGapsInEveryOctant) {
    const GridCell from{5, 7};
    const GridCell offsets[] = {{7, 3}, {3, 7}, {-3, 7}, {-7, 3}, {-7, -3}, {-3, -7}, {3, -7},  {7, -3},
                                {6, 0}, {0, 6}, {-6, 0}, {0, -6}, {4, 4},   {-4, 4},  {-4, -4}, {4, -4}};
    for (const GridCell offset : offsets) {
        const GridCell to{from.x + offset.x, from.y + offset.y};
        const std::vector<GridCell> cells = CellsOnLine(from, to);
        const std::string what = std::to_string(offset.x) + "," + std::to_string(offset.y);
        const int longer = std::max(std::abs(offset.x), std::abs(offset.y));
        ASSERT_EQ(cells.size(), static_cast<size_t>(longer) + 1) << what;
        EXPECT_EQ(cells.front(), from) << what;
        EXPECT_EQ(cells.back(), to) << what;
        const bool alongX = std::abs(offset.x) >= std::abs(offset.y);
        for (size_t i = 1; i < cells.size(); ++i) {
            const int stepX = cells[i].x - cells[i - 1].x;
            const int stepY = cells[i].y - cells[i - 1].y;
            EXPECT_EQ(std::abs(alongX ? stepX : stepY), 1) << what << " step " << i;
            EXPECT_LE(std::abs(alongX ? stepY : stepX), 1) << what << " step " << i;
        }
        for (const GridCell cell : cells) {
            const double t = alongX ? double(cell.x - from.x) / offset.x : double(cell.y - from.y) / offset.y;
            const double ideal = alongX ? from.y + t * offset.y : from.x + t * offset.x;
            EXPECT_LE(std::abs((alongX ? cell.y : cell.x) - ideal), 0.5) << what;
        }
    }
}

TEST(LineWalk, AOneCellLineIsThatCellAndFarEndsStayBounded) {
    EXPECT_EQ(CellsOnLine({3, 4}, {3, 4}), (std::vector<GridCell>{{3, 4}}));
    // A pointer far outside the view: the walk is cut to the bound, not two billion cells.
    const std::vector<GridCell> far = CellsOnLine({1, 1}, {2'000'000'000, 1});
    EXPECT_EQ(far.size(), static_cast<size_t>(1 << 16));
    EXPECT_EQ(far.back(), (GridCell{1 << 16, 1}));
}

} // namespace
} // namespace dat
