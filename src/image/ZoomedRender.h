#pragma once

#include "archive/Document.h"
#include "archive/PixelGrid.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dat {

// The views' own colour (0xFFRRGGBB) before anything is drawn: pixels no code reaches
// keep it. The picture surfaces start with it; dat-tool's export uses it too.
inline constexpr uint32_t ViewBackgroundArgb = 0xFFF0F0F0;

// 0xFFRRGGBB for a palette colour.
inline uint32_t ArgbColour(const Rgb& rgb) {
    return 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]};
}

// The colours of palette paletteNumber. A number that is no palette of the open archive
// (the palette a view shows is kept across archives, so it may lie beyond the new archive's
// palettes) falls back to the extra all-zero palette PaletteRGB[PaletteCount], so such
// an image draws black, as it would with an empty palette; with no palettes loaded at
// all an all-zero palette is returned as well. Never reads outside PaletteRGB.
const Palette& PaletteColours(const Document& doc, int paletteNumber);

// Draws the grid at zoom into out (zoom x width by zoom x height pixels of 0xFFRRGGBB,
// rows strideInPixels apart): pixel (x, y) becomes the zoom x zoom square whose top left
// is (zoom (x - 1), zoom (y - 1)). Pixels whose reached byte is 0 keep background; an
// empty reached span means every pixel is drawn.
void RenderZoomedInto(const PixelGrid& pixels, std::span<const uint8_t> reached, const Palette& colours,
                      int zoom, uint32_t background, uint32_t* out, ptrdiff_t strideInPixels);

// The same into a new buffer of zoom x width by zoom x height pixels, rows packed.
std::vector<uint32_t> RenderZoomed(const PixelGrid& pixels, std::span<const uint8_t> reached,
                                   const Palette& colours, int zoom, uint32_t background);

} // namespace dat
