#pragma once

#include "ui/views/CellEvent.h"

namespace dat {

// A tool of the secondary view: what a press, a move and a release on its cells do. The
// tool manager keeps one on at a time and hands it the view's cell events.
class Tool {
public:
    virtual ~Tool() = default;
    Tool() = default;
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    // Switched on and off: a tool forgets any gesture it was in the middle of.
    virtual void activate() {}
    virtual void deactivate() {}
    virtual void press(const CellEvent& event) = 0;
    virtual void move(const CellEvent&) {}
    virtual void release(const CellEvent&) {}
};

} // namespace dat
