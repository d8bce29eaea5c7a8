/*
 * Keeps a cursor for the open row and moves it only when a tile is accepted. Of two tiles 500
 * pixels wide, the second starts a new row, as 500 + 500 exceeds 960.
 */
#include "bitmap/CollagePlacement.h"

#include <algorithm>

namespace dat {

std::optional<TilePoint> CollageLayout::place(int w, int h) {
    if (w <= 0 || h <= 0 || w > CollageWidth || h > CollageHeight)
        return std::nullopt;
    int64_t x = rowX_;
    int64_t y = rowY_;
    int64_t rowHeight = rowHeight_;
    int inRow = inRow_;
    if (inRow == CollageColumns || x + w > CollageWidth) {
        x = 0;
        y += rowHeight;
        rowHeight = 0;
        inRow = 0;
    }
    if (y + h > CollageHeight)
        return std::nullopt;
    rowX_ = x + w;
    rowY_ = y;
    rowHeight_ = std::max<int64_t>(rowHeight, h);
    inRow_ = inRow + 1;
    ++placed_;
    return TilePoint{x, y};
}

} // namespace dat
