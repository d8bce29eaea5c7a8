#pragma once

#include <QPoint>
#include <Qt>

namespace dat {

// A pointer event on a picture view, told in the picture's cells: what the editing
// commands and tools act on, whatever the view's zoom, scroll position or display scale.
struct CellEvent {
    // The cell under the pointer, 1-based as the pixel grid counts them; it may lie outside
    // the picture (0 or beyond its width or height) when the pointer does.
    QPoint cell;
    // The buttons held, with the one pressed for a press; the one released for a release.
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;

    bool only(Qt::MouseButton button) const { return buttons == button; }
    bool altHeld() const { return modifiers.testFlag(Qt::AltModifier); }
};

} // namespace dat
