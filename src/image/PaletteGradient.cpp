/*
 * Fills the palette entries between two end colours with evenly spaced steps, working on its own
 * copy of the palette.
 */
#include "PaletteGradient.h"

namespace dat {

Palette WithGradient(Palette colours, int first, int last) {
    const int steps = last - first;
    // With no entry between the ends there is nothing to fill, and steps is not 0 in the divisions
    // below.
    if (steps < 2)
        return colours;
    const Rgb from = colours[static_cast<size_t>(first)];
    const Rgb to = colours[static_cast<size_t>(last)];
    for (int i = 1; i < steps; ++i) {
        Rgb& colour = colours[static_cast<size_t>(first) + static_cast<size_t>(i)];
        for (size_t component = 0; component < from.size(); ++component) {
            // Whole numbers only, so that a run comes out the same on every machine.
            const int span = (to[component] - from[component]) * i;
            // Halves round away from zero in both directions: with 4 steps, a span of 10 gives 24
            // / 8 = 3 and one of -10 gives -3.
            const int rounded =
                span >= 0 ? (2 * span + steps) / (2 * steps) : -((-2 * span + steps) / (2 * steps));
            colour[component] = static_cast<uint8_t>(from[component] + rounded);
        }
    }
    return colours;
}

} // namespace dat
