/*
 * Puts one brush footprint on the pressed cell and leaves the stroke open, so a drag can continue
 * the step.
 */
#include "ui/tools/PenTool.h"

namespace dat {

void PenTool::pressed(const ToolContext::Edit& edit) {
    context().document.paintCells(context().brushChanges({{edit.x, edit.y}}, edit.colour), stepName());
}

} // namespace dat
