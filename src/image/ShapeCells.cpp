/*
 * Works out the cells of dragged lines and rectangles by arithmetic alone, keeping no state
 * between calls.
 */
#include "image/ShapeCells.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dat {

GridCell SnapLineEnd(GridCell from, GridCell to) {
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    const double tan22 = std::sqrt(2.0) - 1.0; // tan 22.5 degrees, half way to the diagonal
    // From (0, 0) to (10, 4), 4 is below 4.14, so the line ends level at (10, 0); to (10, 5)
    // neither axis test holds and it ends at (10, 10). A drag of no length returns from.
    if (std::abs(dy) <= tan22 * std::abs(dx))
        return {to.x, from.y};
    if (std::abs(dx) <= tan22 * std::abs(dy))
        return {from.x, to.y};
    const int length = std::max(std::abs(dx), std::abs(dy));
    return {from.x + (dx < 0 ? -length : length), from.y + (dy < 0 ? -length : length)};
}

std::vector<GridCell> RectangleCells(GridCell a, GridCell b, bool filled, int width, int height, int margin) {
    const int left = std::min(a.x, b.x);
    const int right = std::max(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int bottom = std::max(a.y, b.y);
    const int fromX = std::max(left, 1 - margin);
    const int toX = std::min(right, width + margin);
    const int fromY = std::max(top, 1 - margin);
    const int toY = std::min(bottom, height + margin);
    std::vector<GridCell> cells;
    for (int y = fromY; y <= toY; ++y) {
        // Compared with the unclipped top and bottom, so a rectangle cut off by the margin gets no
        // false edge there.
        const bool edgeRow = y == top || y == bottom;
        if (filled || edgeRow) {
            for (int x = fromX; x <= toX; ++x)
                cells.push_back({x, y});
            continue;
        }
        if (left >= fromX)
            cells.push_back({left, y});
        if (right != left && right <= toX)
            cells.push_back({right, y});
    }
    return cells;
}

} // namespace dat
