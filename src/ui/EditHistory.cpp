#include "EditHistory.h"

#include <utility>

namespace dat {

void EditHistory::beginStep() {
    endStep();
    stepOpen_ = true;
}

void EditHistory::record(int x, int y, uint8_t before, uint8_t after) {
    if (before == after)
        return;
    if (!stepOpen_)
        beginStep();
    if (open_.empty())
        redoSteps_.clear(); // a new edit ends the line of undone steps
    // A drag passes the same pixel on several movement events: fold those together.
    if (!open_.empty() && open_.back().x == x && open_.back().y == y) {
        open_.back().after = after;
        return;
    }
    open_.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(y), before, after});
}

void EditHistory::endStep() {
    stepOpen_ = false;
    if (open_.empty())
        return;
    undoSteps_.push_back(std::move(open_));
    open_.clear();
    if (undoSteps_.size() > MaxSteps)
        undoSteps_.pop_front();
}

bool EditHistory::canUndo() const {
    return !undoSteps_.empty() || !open_.empty();
}

bool EditHistory::undo(PixelGrid& grid) {
    endStep();
    if (undoSteps_.empty())
        return false;
    Step step = std::move(undoSteps_.back());
    undoSteps_.pop_back();
    // Backwards, so a cell changed twice in one step gets its first value back.
    for (auto change = step.rbegin(); change != step.rend(); ++change)
        if (grid.contains(change->x, change->y))
            grid.set(change->x, change->y, change->before);
    redoSteps_.push_back(std::move(step));
    return true;
}

bool EditHistory::redo(PixelGrid& grid) {
    endStep();
    if (redoSteps_.empty())
        return false;
    Step step = std::move(redoSteps_.back());
    redoSteps_.pop_back();
    for (const CellChange& change : step)
        if (grid.contains(change.x, change.y))
            grid.set(change.x, change.y, change.after);
    undoSteps_.push_back(std::move(step));
    return true;
}

void EditHistory::clear() {
    undoSteps_.clear();
    redoSteps_.clear();
    open_.clear();
    stepOpen_ = false;
}

} // namespace dat
