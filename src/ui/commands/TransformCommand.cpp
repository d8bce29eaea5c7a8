/*
 * Exchanges the secondary picture's whole grid, with its reached flags, for the one held here. The
 * same exchange serves redo and undo, so the two must alternate.
 */
#include "ui/commands/TransformCommand.h"

#include <utility>

namespace dat {

TransformCommand::TransformCommand(EditorDocument& document, const QString& text, PixelGrid after)
    : EditorCommand(text), document_(document), session_(document.pictureSession_), other_(std::move(after)) {
}

bool TransformCommand::stale() const {
    return session_ != document_.pictureSession_;
}

bool TransformCommand::swap() {
    if (stale()) {
        setObsolete(true);
        return false;
    }
    document_.swapSecondaryGrid(other_, otherReached_);
    return true;
}

void TransformCommand::redo() {
    // A stale step has swapped nothing, so the edit count must stay as it is.
    if (swap())
        document_.countEdit(+1);
}

void TransformCommand::undo() {
    document_.endStroke(); // a press after the undo starts a step of its own
    if (swap())
        document_.countEdit(-1);
}

} // namespace dat
