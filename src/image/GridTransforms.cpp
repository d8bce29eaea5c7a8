/*
 * Builds new grids from old ones by turning, cropping or resizing, and finds the rectangle that
 * holds a picture's content. The source grid is never changed, and each result takes over its
 * palette number. Coordinates are 1-based, while row pointers start at column 1, which is why x -
 * 1 appears wherever a row is indexed. A crop rectangle can come from ContentBounds or be tested
 * with RectInside first.
 */
#include "GridTransforms.h"

#include <algorithm>

namespace dat {

namespace {

// The grid is marked decoded before its cells are set, so the caller has to write them all.
PixelGrid EmptyLike(const PixelGrid& grid, int width, int height) {
    PixelGrid result(width, height, grid.paletteNumber());
    result.markDecoded();
    return result;
}

// Where the old picture's first column (or row) lands on a canvas of newSize cells:
// 0 for the near edge, newSize - oldSize for the far one, half that (toward 0) centred.
int Shift(int oldSize, int newSize, int place) {
    const int extra = newSize - oldSize;
    // Going from 5 cells to 8 centred shifts by 3 / 2 = 1; going from 8 to 5 shifts by -3 / 2 =
    // -1, so the old picture starts one cell before the canvas.
    return place == 0 ? 0 : place == 2 ? extra : extra / 2;
}

} // namespace

PixelGrid TurnGrid(const PixelGrid& grid, GridTurn turn) {
    const int width = grid.width();
    const int height = grid.height();
    const bool quarter = turn == GridTurn::Rotate90 || turn == GridTurn::Rotate270;
    // Quarter turns swap the sides. Each result cell then fetches its source cell: turning a 3 by
    // 2 grid by Rotate90 gives 2 by 3, whose cell (1, 1) comes from (1, 2), the old bottom left,
    // so the turn is clockwise.
    PixelGrid result = EmptyLike(grid, quarter ? height : width, quarter ? width : height);
    for (int y = 1; y <= result.height(); ++y) {
        uint8_t* row = result.row(y);
        for (int x = 1; x <= result.width(); ++x) {
            switch (turn) {
            case GridTurn::FlipHorizontal:
                row[x - 1] = grid.at(width - x + 1, y);
                break;
            case GridTurn::FlipVertical:
                row[x - 1] = grid.at(x, height - y + 1);
                break;
            case GridTurn::Rotate90:
                row[x - 1] = grid.at(y, height - x + 1);
                break;
            case GridTurn::Rotate180:
                row[x - 1] = grid.at(width - x + 1, height - y + 1);
                break;
            case GridTurn::Rotate270:
                row[x - 1] = grid.at(width - y + 1, x);
                break;
            }
        }
    }
    return result;
}

bool RectInside(const PixelGrid& grid, const CellRect& rect) {
    // The sums are widened to 64 bits so that a huge x or width cannot overflow. An empty
    // rectangle passes, even one starting just past the last column.
    return rect.x >= 1 && rect.y >= 1 && rect.width >= 0 && rect.height >= 0 &&
           int64_t{rect.x} + rect.width - 1 <= grid.width() &&
           int64_t{rect.y} + rect.height - 1 <= grid.height();
}

// Does no bounds check of its own: rect must satisfy RectInside, or the copy reads outside the
// grid's rows.
PixelGrid CropGrid(const PixelGrid& grid, const CellRect& rect) {
    PixelGrid result = EmptyLike(grid, rect.width, rect.height);
    for (int y = 1; y <= rect.height; ++y)
        std::copy_n(grid.row(rect.y + y - 1) + (rect.x - 1), rect.width, result.row(y));
    return result;
}

std::optional<CellRect> ContentBounds(const PixelGrid& grid, uint8_t background) {
    int left = grid.width() + 1;
    int right = 0;
    int top = 0;
    int bottom = 0;
    for (int y = 1; y <= grid.height(); ++y) {
        const uint8_t* row = grid.row(y);
        const uint8_t* end = row + grid.width();
        const uint8_t* first = std::find_if(row, end, [&](uint8_t cell) { return cell != background; });
        if (first == end)
            continue;
        const auto last = std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first),
                                       [&](uint8_t cell) { return cell != background; });
        left = std::min(left, static_cast<int>(first - row) + 1);
        // base() points one past the last content cell, so the difference is already a 1-based
        // column. With content in columns 3 and 5, left is 3, right is 5 and the width 3.
        right = std::max(right, static_cast<int>(last.base() - row));
        if (top == 0)
            top = y;
        bottom = y;
    }
    if (top == 0)
        return std::nullopt;
    return CellRect{left, top, right - left + 1, bottom - top + 1};
}

PixelGrid ResizeCanvas(const PixelGrid& grid, int width, int height, CanvasAnchor anchor, uint8_t fill) {
    PixelGrid result = EmptyLike(grid, width, height);
    for (int y = 1; y <= height; ++y)
        std::fill_n(result.row(y), width, fill);
    const int column = static_cast<int>(anchor) % 3; // 0 left, 1 centre, 2 right
    const int line = static_cast<int>(anchor) / 3;   // 0 top, 1 middle, 2 bottom
    const int dx = Shift(grid.width(), width, column);
    const int dy = Shift(grid.height(), height, line);
    // The old cells that land on the canvas: x + dx and y + dy from 1 to the new size.
    const int firstX = std::max(1, 1 - dx);
    const int lastX = std::min(grid.width(), width - dx);
    const int firstY = std::max(1, 1 - dy);
    const int lastY = std::min(grid.height(), height - dy);
    // Shrinking 8 columns to 5 at the far edge gives dx = -3, so columns 4 to 8 land on 1 to 5.
    // The test on firstX keeps a negative count from copy_n's size when no column overlaps. Cells
    // not reached keep the fill.
    for (int y = firstY; y <= lastY && firstX <= lastX; ++y)
        std::copy_n(grid.row(y) + (firstX - 1), lastX - firstX + 1, result.row(y + dy) + (firstX + dx - 1));
    return result;
}

} // namespace dat
