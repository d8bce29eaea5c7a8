#pragma once

#include "image/GridCell.h"

#include <vector>

namespace dat {

enum class BrushShape { Square, Round };

constexpr int MinBrushSize = 1;
constexpr int MaxBrushSize = 9;

// The cells a brush of size (clamped to MinBrushSize..MaxBrushSize) covers on centre: a
// size x size square reaching (size - 1) / 2 cells left and up of it, the rest right and
// down; a round brush keeps the cells whose centres lie within size / 2 - 1/4 of the
// square's middle, so that 1 and 2 stay squares and 3 is a plus.
std::vector<GridCell> BrushFootprint(GridCell centre, int size, BrushShape shape);

} // namespace dat
