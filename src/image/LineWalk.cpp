/*
 * Walks a line of cells in whole numbers, one error term deciding at each cell whether to step in
 * x, in y or in both.
 */
#include "image/LineWalk.h"

#include <algorithm>
#include <cstdlib>

namespace dat {

std::vector<GridCell> CellsOnLine(GridCell from, GridCell to) {
    // Keeps the differences within 131072, so the doubled error fits an int.
    static constexpr int Bound = 1 << 16;
    const auto bound = [](int value) { return std::clamp(value, -Bound, Bound); };
    int x = bound(from.x);
    int y = bound(from.y);
    const int endX = bound(to.x);
    const int endY = bound(to.y);
    const int dx = std::abs(endX - x);
    const int dy = -std::abs(endY - y);
    const int stepX = x < endX ? 1 : -1;
    const int stepY = y < endY ? 1 : -1;
    int error = dx + dy;
    std::vector<GridCell> cells;
    cells.reserve(static_cast<size_t>(std::max(dx, -dy)) + 1);
    for (;;) {
        cells.push_back({x, y});
        if (x == endX && y == endY)
            return cells;
        // Both tests use this one value, taken before either changes error. From (0, 0) to (3, 1)
        // the cells are (0, 0), (1, 0), (2, 1), (3, 1).
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

} // namespace dat
