#pragma once

#include "ui/EditorDocument.h"
#include "ui/commands/EditorCommand.h"

#include <vector>

namespace dat {

// Cells of the secondary picture painted in one step, before and after. Pushing it paints
// them; a later step of the same stroke (the changes from one press until the next) merges
// into it, so that a press and its drag are undone at once.
class PixelEditCommand : public EditorCommand {
public:
    PixelEditCommand(EditorDocument& document, const QString& text, int stroke,
                     std::vector<EditorDocument::CellChange> changes);

    bool stale() const override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    void redo() override;
    void undo() override;

private:
    EditorDocument& document_;
    int session_; // the picture the cells belong to
    int stroke_;
    std::vector<EditorDocument::CellChange> changes_;
};

} // namespace dat
