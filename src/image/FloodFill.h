#pragma once

#include "archive/PixelGrid.h"
#include "image/GridCell.h"

#include <cstdint>
#include <vector>

namespace dat {

// The cells of the 4-connected area of one colour that holds (x, y): every cell reached
// from it through left, right, up and down neighbours of its colour. Empty when (x, y)
// lies outside the grid. Walks row spans with a stack of spans to look at, so its memory
// stays within the grid's size whatever the area's shape.
std::vector<GridCell> FloodFillArea(const PixelGrid& pixels, int x, int y);

} // namespace dat
