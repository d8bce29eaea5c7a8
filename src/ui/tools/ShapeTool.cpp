/*
 * Lets a shape be dragged out while the document stays unwritten until the release. press() fixes
 * the start and the colour and calls move() at once, so a click without a drag has a shape too;
 * each further move() rebuilds shape_ from the start and previews it. release() paints the shape_
 * computed last, and cancel() drops the shape together with its preview. The subclasses supply the
 * brush centres and the step name.
 */
#include "ui/tools/ShapeTool.h"

#include "image/LineWalk.h"
#include "image/ShapeCells.h"
#include "ui/CurrentColour.h"

namespace dat {

void ShapeTool::press(const CellEvent& event) {
    cancel();
    const PixelGrid& pixels = context_.picture();
    const std::optional<uint8_t> colour = context_.colour.index();
    if (!event.only(Qt::LeftButton) || !pixels.decoded() || !colour)
        return;
    start_ = GridCell{event.cell.x(), event.cell.y()}; // also beyond the picture
    // Kept for the whole gesture, so a change of the current colour during the drag alters neither
    // the preview nor the result.
    colour_ = *colour;
    if (pixels.contains(start_->x, start_->y))
        context_.showPointedColour(pixels.at(start_->x, start_->y));
    move(event);
}

void ShapeTool::move(const CellEvent& event) {
    if (!start_)
        return;
    if (!event.only(Qt::LeftButton) || event.altHeld()) {
        cancel();
        return;
    }
    shape_ = context_.brushChanges(brushCentres(*start_, {event.cell.x(), event.cell.y()}, event.modifiers),
                                   colour_);
    showShape();
}

void ShapeTool::release(const CellEvent&) {
    if (!start_)
        return;
    // Moved out first because cancel() clears shape_; cancelling before the painting also takes
    // the preview away before the real cells change.
    const std::vector<EditorDocument::CellChange> shape = std::move(shape_);
    cancel();
    context_.document.paintCells(shape, stepName());
    context_.document.endStroke(); // a drag after the release is no part of it
}

void ShapeTool::cancel() {
    // Remembered before the reset, so that a cancel with no gesture under way sends no needless
    // empty preview.
    const bool shown = start_.has_value();
    start_.reset();
    shape_.clear();
    if (shown)
        context_.preview({}, 0);
}

void ShapeTool::showShape() {
    std::vector<GridCell> cells;
    cells.reserve(shape_.size());
    for (const EditorDocument::CellChange& change : shape_)
        cells.push_back({change.x, change.y});
    context_.preview(cells, colour_);
}

std::vector<GridCell> LineTool::brushCentres(GridCell from, GridCell to,
                                             Qt::KeyboardModifiers modifiers) const {
    // Shift is read from each event, so pressing or letting go of it in mid-drag counts from the
    // next move on.
    return CellsOnLine(from, modifiers.testFlag(Qt::ShiftModifier) ? SnapLineEnd(from, to) : to);
}

std::vector<GridCell> RectangleTool::brushCentres(GridCell from, GridCell to, Qt::KeyboardModifiers) const {
    const PixelGrid& pixels = context().picture();
    // Corners beyond the picture are cut to the cells a brush there could still reach.
    return RectangleCells(from, to, context().options.filledRectangle, pixels.width(), pixels.height(),
                          MaxBrushSize / 2 + 1);
}

} // namespace dat
