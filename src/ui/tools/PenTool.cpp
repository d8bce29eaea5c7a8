#include "ui/tools/PenTool.h"

namespace dat {

void PenTool::pressed(const ToolContext::Edit& edit) {
    context().document.paintCells({{edit.x, edit.y, edit.before, edit.colour}}, "Pen point");
}

} // namespace dat
