#pragma once

#include "archive/PixelGrid.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace dat {

// Undo and redo of the edits made in the secondary view. A step is everything from one
// mouse press to its release (a pen press, a whole drag, a colour replacement); it keeps
// only the cells it changed, each with its value before and after, so a replacement over
// a large image costs a few bytes per changed cell rather than a copy of the grid.
// Showing another image in the secondary view calls clear().
class EditHistory {
public:
    struct CellChange {
        uint16_t x = 0; // 1..32767, as every image side
        uint16_t y = 0;
        uint8_t before = 0;
        uint8_t after = 0;
    };
    using Step = std::vector<CellChange>;

    // Steps kept for undo; older ones are forgotten first.
    static constexpr size_t MaxSteps = 256;

    // Starts a new step, closing an open one.
    void beginStep();
    // Notes that cell (x, y) went from before to after inside the open step (opening
    // one when none is open). Changes that change nothing are not kept.
    void record(int x, int y, uint8_t before, uint8_t after);
    // Closes the open step; a step that changed nothing leaves no trace.
    void endStep();

    bool canUndo() const;
    bool canRedo() const { return !redoSteps_.empty(); }
    // Give the cells of the last step their earlier values (resp. re-apply the last
    // undone step); false when there is nothing to undo or redo. Cells outside the
    // grid are passed over.
    bool undo(PixelGrid& grid);
    bool redo(PixelGrid& grid);

    void clear();
    size_t undoCount() const { return undoSteps_.size() + (open_.empty() ? 0 : 1); }

private:
    std::deque<Step> undoSteps_;
    std::vector<Step> redoSteps_;
    Step open_;
    bool stepOpen_ = false;
};

} // namespace dat
