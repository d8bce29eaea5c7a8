#include "ui/tools/FreehandTool.h"

#include "image/LineWalk.h"
#include "ui/CurrentColour.h"

#include <vector>

namespace dat {

void FreehandTool::press(const CellEvent& event) {
    lineStart_ = event.cell; // also beyond the picture: a drag from there starts its line there
    const std::optional<ToolContext::Edit> edit = context_.editAt(event.cell);
    if (!edit)
        return;
    context_.showPointedColour(edit->before);
    pressed(*edit);
}

void FreehandTool::move(const CellEvent& event) {
    // Exactly the left button (with Alt it is the eyedropper's).
    if (!event.only(Qt::LeftButton) || event.altHeld()) {
        lineStart_.reset();
        return;
    }
    const PixelGrid& pixels = context_.picture();
    const std::optional<uint8_t> colour = context_.colour.index();
    if (!pixels.decoded() || !colour)
        return;
    const QPoint from = lineStart_.value_or(event.cell);
    lineStart_ = event.cell;
    // Every cell of the line, so that a quick drag leaves no gaps; those beyond the
    // picture are passed over. A line crosses a cell once: the values read are still true.
    std::vector<EditorDocument::CellChange> changes;
    for (const GridCell cell : CellsOnLine({from.x(), from.y()}, {event.cell.x(), event.cell.y()})) {
        if (!pixels.contains(cell.x, cell.y))
            continue;
        const uint8_t before = pixels.at(cell.x, cell.y);
        if (cell.x == event.cell.x() && cell.y == event.cell.y())
            context_.showPointedColour(before);
        changes.push_back({static_cast<uint16_t>(cell.x), static_cast<uint16_t>(cell.y), before, *colour});
    }
    context_.document.paintCells(changes, "Pen point");
}

} // namespace dat
