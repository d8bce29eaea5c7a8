#pragma once

#include "image/GridCell.h"

#include <vector>

namespace dat {

// The cells of the straight line from one cell to another, both ends included, in order
// from `from`, one cell a step along the longer axis (Bresenham). Ends far outside any
// picture are drawn in to within 65536 of the origin, so the line stays bounded.
std::vector<GridCell> CellsOnLine(GridCell from, GridCell to);

} // namespace dat
