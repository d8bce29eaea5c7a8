/*
 * Lists the cells a brush covers, row by row from the top left, without clipping them to a
 * picture.
 */
#include "image/BrushFootprint.h"

#include <algorithm>

namespace dat {

std::vector<GridCell> BrushFootprint(GridCell centre, int size, BrushShape shape) {
    size = std::clamp(size, MinBrushSize, MaxBrushSize);
    const int reach = (size - 1) / 2;
    // In half cells from the square's middle: (a/2)^2 + (b/2)^2 <= (size/2 - 1/4)^2.
    const int limit = (2 * size - 1) * (2 * size - 1);
    std::vector<GridCell> cells;
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            const int a = 2 * i - (size - 1);
            const int b = 2 * j - (size - 1);
            // Both sides are scaled by 16 to stay in integers: at size 3 the limit is 25, so a
            // corner (32) drops out and an edge cell (16) stays.
            if (shape == BrushShape::Round && 4 * (a * a + b * b) > limit)
                continue;
            cells.push_back({centre.x - reach + i, centre.y - reach + j});
        }
    }
    return cells;
}

} // namespace dat
