/*
 * Turns a press, its moves and its release into one of two gestures: framing a selection from
 * anchor_, or shifting floating cells from grabbed_. press() decides which and sets at most one of
 * the two; move() follows the one that is set, and release() applies a last move before clearing
 * both. Floating cells that carry a liftedFrom are placed at that release, while others stay
 * afloat until a press beside them or a tool switch.
 */
#include "ui/tools/SelectionTool.h"

#include "image/GridTransforms.h"
#include "ui/PictureSelection.h"
#include "ui/SelectionEdits.h"

#include <algorithm>

namespace dat {

namespace {

// The cells from one corner to the other, whichever way they lie.
QRect CornersRect(QPoint a, QPoint b) {
    // QRect counts both corner points as inside: (5, 2) and (3, 4) give the corners (3, 2) and (5,
    // 4), which is 3 by 3 cells.
    return {QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
            QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))};
}

} // namespace

void SelectionTool::deactivate() {
    cancel();
    place();
}

void SelectionTool::place() {
    if (context_.selection && editable())
        PlaceFloating(context_.document, *context_.selection, context_.options.background);
}

void SelectionTool::cancel() {
    anchor_.reset();
    framedOthers_ = false;
    grabbed_.reset();
}

void SelectionTool::press(const CellEvent& event) {
    cancel();
    if (!context_.selection || !event.only(Qt::LeftButton) || !context_.picture().decoded())
        return;
    PictureSelection& selection = *context_.selection;
    const EditorDocument::View view = context_.view;
    if (const auto& floating = selection.floating(view)) {
        if (floating->rect().contains(event.cell)) {
            grabbed_ = event.cell;
            grabbedAt_ = floating->at;
            return;
        }
        // The press is not used up by placing: it goes on to lift selected cells or to start a new
        // frame.
        place(); // a press beside them
    }
    const std::optional<QRect> selected = selection.selectedCells(view);
    if (editable() && selected && selected->contains(event.cell)) {
        const PixelGrid& pixels = context_.picture();
        selection.setFloating(
            view, {CropGrid(pixels, {selected->x(), selected->y(), selected->width(), selected->height()}),
                   selected->topLeft(), *selected});
        grabbed_ = event.cell;
        grabbedAt_ = selected->topLeft();
        return;
    }
    anchor_ = event.cell;
    selection.clear(view);
}

void SelectionTool::move(const CellEvent& event) {
    if (!context_.selection)
        return;
    if (grabbed_) {
        // The shift is measured from the press and not from the last move, so steps never add up:
        // cells at (2, 3) grabbed at (4, 4) stand at (5, 4) once the pointer is at (7, 5).
        context_.selection->moveFloating(context_.view, grabbedAt_ + (event.cell - *grabbed_));
        return;
    }
    if (!anchor_)
        return;
    // Once set, this stays set for the gesture, so dragging out and back to the anchor selects
    // that one cell, while a plain click selects none.
    framedOthers_ = framedOthers_ || event.cell != *anchor_;
    if (framedOthers_)
        context_.selection->select(context_.view, CornersRect(*anchor_, event.cell));
}

void SelectionTool::release(const CellEvent& event) {
    if (!context_.selection || (!grabbed_ && !anchor_))
        return;
    move(event);
    // Worked out before cancel(), which resets the grabbed_ it depends on.
    const bool lifted = grabbed_ && context_.selection->floating(context_.view) &&
                        context_.selection->floating(context_.view)->liftedFrom;
    cancel();
    if (lifted)
        place(); // a move is one step, made at the release
}

} // namespace dat
