/*
 * Checks how an image is enlarged to screen pixels and which palette a palette number leads to.
 * RenderZoomed gets a 2 x 2 grid with a mask of reached pixels, and its output is compared with a
 * plain recalculation and a few fixed values. PaletteColours is checked by address, so it must
 * return the document's own palette.
 */
#include "image/ZoomedRender.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

TEST(ZoomedRender, DrawsEachPixelAsAZoomSquareAndKeepsTheBackgroundWhereNothingReached) {
    PixelGrid grid(2, 2, 0);
    grid.set(1, 1, 1);
    grid.set(2, 1, 2);
    grid.set(1, 2, 3);
    Palette palette{};
    palette[1] = {0x10, 0x20, 0x30};
    palette[2] = {0xAA, 0xBB, 0xCC};
    palette[3] = {1, 2, 3};
    // Row by row, so the last 0 is pixel (2, 2), which shows the background although its index 0
    // has a colour.
    const std::vector<uint8_t> reached = {1, 1, 1, 0};
    const uint32_t background = 0xFFF0F0F0;
    const std::vector<uint32_t> out = RenderZoomed(grid, reached, palette, 3, background);
    ASSERT_EQ(out.size(), 6u * 6u);
    for (int sy = 0; sy < 6; ++sy) {
        for (int sx = 0; sx < 6; ++sx) {
            // Screen pixel (sx, sy) shows image pixel (sx / 3 + 1, sy / 3 + 1).
            const int x = sx / 3 + 1, y = sy / 3 + 1;
            const uint32_t expected = reached[static_cast<size_t>((y - 1) * 2 + (x - 1))]
                                          ? ArgbColour(palette[grid.at(x, y)])
                                          : background;
            EXPECT_EQ(out[static_cast<size_t>(sy * 6 + sx)], expected) << sx << "," << sy;
        }
    }
    // Pixel (2, 1) covers screen columns 3 to 5 of rows 0 to 2.
    EXPECT_EQ(out[3], 0xFFAABBCCu);
    EXPECT_EQ(out[2 * 6 + 5], 0xFFAABBCCu);
    EXPECT_EQ(out[2], 0xFF102030u);

    // Without a mask every pixel is drawn, 255 and 0 alike.
    EXPECT_EQ(RenderZoomed(grid, {}, palette, 1, background).at(3), ArgbColour(palette[0]));
}

TEST(ZoomedRender, PaletteNumbersOutsideTheArchiveUseTheExtraBlackPalette) {
    Document doc;
    doc.PaletteCount = 1;
    // One more than PaletteCount: the last, left all black, serves numbers out of range.
    doc.PaletteRGB.resize(2);
    doc.PaletteRGB[0][5] = {9, 9, 9};
    EXPECT_EQ(&PaletteColours(doc, 0), &doc.PaletteRGB[0]);
    EXPECT_EQ(&PaletteColours(doc, 1), &doc.PaletteRGB[1]);
    EXPECT_EQ(&PaletteColours(doc, 6), &doc.PaletteRGB[1]); // kept from an archive with more palettes
    EXPECT_EQ(&PaletteColours(doc, -1), &doc.PaletteRGB[1]);

    // With no palettes at all, the result must still be a black one.
    const Document nothingLoaded;
    EXPECT_EQ(PaletteColours(nothingLoaded, 3), Palette{});
}

} // namespace
} // namespace dat
