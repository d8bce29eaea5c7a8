#pragma once

#include "image/BrushFootprint.h"

#include <cstdint>

namespace dat {

// The settings the tools share, set from the window's menu: the brush of the pen, the line,
// the rectangle and the eraser, whether a rectangle is filled, and the eraser's colour.
struct ToolOptions {
    int brushSize = MinBrushSize;
    BrushShape brushShape = BrushShape::Square;
    bool filledRectangle = false;
    uint8_t background = 0;
};

} // namespace dat
