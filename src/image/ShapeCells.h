#pragma once

#include "image/GridCell.h"

#include <vector>

namespace dat {

// Where a line dragged from `from` ends when it is held to 0, 45 or 90 degrees: along the
// axis or the diagonal nearest to the pointer; a diagonal as long as the longer distance.
GridCell SnapLineEnd(GridCell from, GridCell to);

// The cells of the rectangle with corners a and b (either way round), its outline or every
// cell; only those within `margin` cells of a width x height grid, so that a corner far
// outside stays bounded.
std::vector<GridCell> RectangleCells(GridCell a, GridCell b, bool filled, int width, int height, int margin);

} // namespace dat
