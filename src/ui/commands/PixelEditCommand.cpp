#include "ui/commands/PixelEditCommand.h"

#include <utility>

namespace dat {

namespace {

// Any number other commands do not use: QUndoStack only offers steps of one id to merge.
constexpr int PixelEditId = 0x5049; // "PI"

} // namespace

PixelEditCommand::PixelEditCommand(EditorDocument& document, const QString& text, int stroke,
                                   std::vector<EditorDocument::CellChange> changes)
    : EditorCommand(text), document_(document), session_(document.pictureSession_), stroke_(stroke),
      changes_(std::move(changes)) {}

bool PixelEditCommand::stale() const {
    return session_ != document_.pictureSession_;
}

int PixelEditCommand::id() const {
    return PixelEditId;
}

bool PixelEditCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = dynamic_cast<const PixelEditCommand*>(other);
    if (!next || next->stroke_ != stroke_ || next->session_ != session_)
        return false;
    // A cell the drag passes again right away keeps one change, with its first value.
    for (const EditorDocument::CellChange& change : next->changes_) {
        if (!changes_.empty() && changes_.back().x == change.x && changes_.back().y == change.y)
            changes_.back().after = change.after;
        else
            changes_.push_back(change);
    }
    document_.countEdit(-1); // its redo counted a step, and the stroke is one
    return true;
}

void PixelEditCommand::redo() {
    if (stale()) {
        setObsolete(true);
        return;
    }
    document_.applyCells(changes_, false);
    document_.countEdit(+1);
}

void PixelEditCommand::undo() {
    if (stale()) {
        setObsolete(true);
        return;
    }
    document_.endStroke(); // a drag that goes on after the undo is a step of its own
    document_.applyCells(changes_, true);
    document_.countEdit(-1);
}

} // namespace dat
