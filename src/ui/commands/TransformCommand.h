#pragma once

#include "archive/PixelGrid.h"
#include "ui/EditorDocument.h"
#include "ui/commands/EditorCommand.h"

#include <cstdint>
#include <vector>

namespace dat {

// The whole secondary picture put in place of the one before (a flip, a turn, a crop or
// another canvas), which may change its size. It holds the grid that is not shown: redo
// and undo swap it with the picture's, and count as a paint step does.
class TransformCommand : public EditorCommand {
public:
    TransformCommand(EditorDocument& document, const QString& text, PixelGrid after);

    bool stale() const override;
    void redo() override;
    void undo() override;

private:
    // False, marking the step obsolete, when its picture is gone.
    bool swap();

    EditorDocument& document_;
    int session_; // the picture the grids belong to
    PixelGrid other_;
    std::vector<uint8_t> otherReached_; // empty: every pixel (a transformed grid has no unreached ones)
};

} // namespace dat
