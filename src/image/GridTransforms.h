#pragma once

#include "archive/PixelGrid.h"

#include <cstdint>
#include <optional>

namespace dat {

// Whole-picture turns. Rotations go clockwise: after a quarter turn the left column,
// read from the bottom up, is the top row.
enum class GridTurn { FlipHorizontal, FlipVertical, Rotate90, Rotate180, Rotate270 };

// The grid turned; a quarter turn swaps width and height. The palette number stays.
PixelGrid TurnGrid(const PixelGrid& grid, GridTurn turn);

// A rectangle of cells: its top-left cell (from 1, as grid cells count) and its size.
struct CellRect {
    int x = 1;
    int y = 1;
    int width = 0;
    int height = 0;
    bool operator==(const CellRect&) const = default;
};

// True when every cell of rect is a cell of grid (an empty rect at a cell of grid too).
bool RectInside(const PixelGrid& grid, const CellRect& rect);

// The cells of rect, which lies inside grid (RectInside).
PixelGrid CropGrid(const PixelGrid& grid, const CellRect& rect);

// The smallest rectangle holding every cell that is not background; none when every
// cell is background (or the grid has none).
std::optional<CellRect> ContentBounds(const PixelGrid& grid, uint8_t background);

enum class CanvasAnchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// The grid on a width x height canvas of fill, placed at anchor: an anchored edge keeps
// its place, a centred picture gets (or loses) the odd column or row on the right or at
// the bottom, so that growing and shrinking back gives the picture again. A smaller
// canvas cuts the picture away from the anchor. width and height are at least 0.
PixelGrid ResizeCanvas(const PixelGrid& grid, int width, int height, CanvasAnchor anchor, uint8_t fill);

} // namespace dat
