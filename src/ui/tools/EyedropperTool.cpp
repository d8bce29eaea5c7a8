/*
 * Passes the pressed cell, whatever the button, to the current colour.
 */
#include "ui/tools/EyedropperTool.h"

#include "ui/CurrentColour.h"

namespace dat {

void EyedropperTool::press(const CellEvent& event) {
    context_.colour.pickFrom(context_.picture(), event.cell);
}

} // namespace dat
