/*
 * Gathers the whole connected area before painting it in a single call, so the search reads the
 * picture as it was.
 */
#include "ui/tools/FillTool.h"

#include "image/FloodFill.h"

#include <vector>

namespace dat {

void FillTool::press(const CellEvent& event) {
    const std::optional<ToolContext::Edit> edit = context_.editAt(event.cell);
    if (!edit)
        return;
    context_.showPointedColour(edit->before);
    // The cells of the area share the pressed cell's colour, so edit->before holds for each of
    // them.
    std::vector<EditorDocument::CellChange> changes;
    for (const GridCell& cell : FloodFillArea(context_.picture(), edit->x, edit->y))
        changes.push_back(
            {static_cast<uint16_t>(cell.x), static_cast<uint16_t>(cell.y), edit->before, edit->colour});
    context_.document.paintCells(changes, "Fill");
    context_.document.endStroke();
}

} // namespace dat
