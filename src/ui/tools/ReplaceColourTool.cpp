/*
 * Repaints the cells that match the pressed cell's old colour, connected or not, after scanning
 * the whole picture.
 */
#include "ui/tools/ReplaceColourTool.h"

#include <vector>

namespace dat {

void ReplaceColourTool::pressed(const ToolContext::Edit& edit) {
    const PixelGrid& pixels = context().picture();
    std::vector<EditorDocument::CellChange> changes;
    // Cells count from 1, so both bounds are inclusive: a picture 3 wide has columns 1, 2 and 3.
    for (int x = 1; x <= pixels.width(); ++x)
        for (int y = 1; y <= pixels.height(); ++y)
            if (pixels.at(x, y) == edit.before)
                changes.push_back(
                    {static_cast<uint16_t>(x), static_cast<uint16_t>(y), edit.before, edit.colour});
    context().document.paintCells(changes, "Replace Color");
    context().document.endStroke(); // a drag after it is a step of its own
}

} // namespace dat
