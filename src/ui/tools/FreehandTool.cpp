#include "ui/tools/FreehandTool.h"

#include "image/LineWalk.h"
#include "ui/CurrentColour.h"

namespace dat {

void FreehandTool::press(const CellEvent& event) {
    lineStart_ = event.cell; // also beyond the picture: a drag from there starts its line there
    const std::optional<ToolContext::Edit> edit = context_.editAt(event.cell, paintColour());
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
    const std::optional<uint8_t> colour = paintColour();
    if (!pixels.decoded() || !colour)
        return;
    const QPoint from = lineStart_.value_or(event.cell);
    lineStart_ = event.cell;
    const GridCell end{event.cell.x(), event.cell.y()};
    if (pixels.contains(end.x, end.y))
        context_.showPointedColour(pixels.at(end.x, end.y));
    // The brush on every cell of the line, so that a quick drag leaves no gaps.
    context_.document.paintCells(context_.brushChanges(CellsOnLine({from.x(), from.y()}, end), *colour),
                                 stepName());
}

std::optional<uint8_t> FreehandTool::paintColour() const {
    return context_.colour.index();
}

} // namespace dat
