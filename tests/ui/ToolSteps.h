#pragma once

// Presses, moves and releases of the mouse at picture cells, as the tool tests play them to
// a tool manager without a window.

#include "ui/tools/ToolManager.h"

#include <vector>

namespace dat::test {

struct Step {
    enum Kind { Press, Move, Release } kind;
    QPoint cell;
    Qt::MouseButtons buttons = Qt::LeftButton;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

inline Step press(int x, int y, Qt::MouseButtons buttons = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = {}) {
    return {Step::Press, {x, y}, buttons, modifiers};
}
inline Step move(int x, int y, Qt::MouseButtons buttons = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = {}) {
    return {Step::Move, {x, y}, buttons, modifiers};
}
inline Step release(int x, int y, Qt::MouseButtons buttons = Qt::LeftButton) {
    return {Step::Release, {x, y}, buttons, {}};
}

inline void Play(ToolManager& tools, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        const CellEvent event{step.cell, step.buttons, step.modifiers};
        if (step.kind == Step::Press)
            tools.press(event);
        else if (step.kind == Step::Move)
            tools.move(event);
        else
            tools.release(event);
    }
}

} // namespace dat::test
