/*
 * Checks that filling the entries between two palette colours interpolates red, green and blue
 * separately with rounding, and leaves the ends and their outer neighbours alone.
 */
#include "image/PaletteGradient.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

TEST(PaletteGradient, RunsStraightBetweenTheEndsRoundedToTheNearest) {
    Palette colours{};
    colours.fill({9, 9, 9});
    colours[10] = {0, 200, 100};
    colours[13] = {255, 0, 101};
    const Palette filled = WithGradient(colours, 10, 13);
    EXPECT_EQ(filled[10], colours[10]);
    // A third of the way: red is 0 + 255 / 3 = 85.
    EXPECT_EQ(filled[11], (Rgb{85, 133, 100})) << "200 - 66.7 rounds to 133, 100.33 to 100";
    EXPECT_EQ(filled[12], (Rgb{170, 67, 101})) << "200 - 133.3 rounds to 67, 100.67 to 101";
    EXPECT_EQ(filled[13], colours[13]);
    EXPECT_EQ(filled[9], colours[9]);
    EXPECT_EQ(filled[14], colours[14]);
    EXPECT_EQ(WithGradient(colours, 10, 11), colours) << "no entry between the ends";
}

} // namespace
} // namespace dat
