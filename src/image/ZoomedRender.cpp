/*
 * Draws a grid of palette indexes as enlarged 32-bit pixels. PaletteColours picks the palette,
 * RenderZoomedInto draws into the caller's buffer, and RenderZoomed allocates a packed buffer and
 * passes it on. Each grid row is drawn once as a screen row, then copied down to fill its zoom
 * height.
 */
#include "ZoomedRender.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace dat {

// With PaletteCount 3 and four palettes loaded, numbers 0 to 2 give their own palette, while -1 or
// 7 gives entry 3. The result is a reference into the document or to a static, so it must not
// outlive a change to PaletteRGB.
const Palette& PaletteColours(const Document& doc, int paletteNumber) {
    static const Palette black{};
    const int loaded = static_cast<int>(doc.PaletteRGB.size());
    if (paletteNumber >= 0 && paletteNumber < loaded && paletteNumber < std::max<int>(doc.PaletteCount, 0))
        return doc.PaletteRGB[static_cast<size_t>(paletteNumber)];
    const int extra = doc.PaletteCount;
    if (extra >= 0 && extra < loaded)
        return doc.PaletteRGB[static_cast<size_t>(extra)];
    return black;
}

void RenderZoomedInto(const PixelGrid& pixels, std::span<const uint8_t> reached, const Palette& colours,
                      int zoom, uint32_t background, uint32_t* out, ptrdiff_t strideInPixels) {
    const int width = pixels.width();
    const int height = pixels.height();
    if (width <= 0 || height <= 0 || zoom < 1)
        return;
    // Converting the 256 colours once leaves a single table lookup per pixel.
    std::array<uint32_t, 256> argb;
    for (size_t c = 0; c < 256; ++c)
        argb[c] = ArgbColour(colours[c]);
    // A mask shorter than the grid is ignored as a whole, which keeps the reads below inside it.
    const bool everyPixel = reached.size() < static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(zoom) * sizeof(uint32_t);

    for (int y = 1; y <= height; ++y) {
        const uint8_t* cells = pixels.row(y);
        const uint8_t* drawn = everyPixel ? nullptr : reached.data() + static_cast<size_t>(y - 1) * width;
        // The pixels before the first unreached one are drawn without looking at the mask.
        int firstUnreached = width;
        if (drawn) {
            const void* gap = std::memchr(drawn, 0, static_cast<size_t>(width));
            if (gap)
                firstUnreached = static_cast<int>(static_cast<const uint8_t*>(gap) - drawn);
        }
        // At zoom 2, grid row 3 starts four strides down.
        uint32_t* first = out + static_cast<ptrdiff_t>(y - 1) * zoom * strideInPixels;
        if (zoom == 1) {
            for (int x = 0; x < firstUnreached; ++x)
                first[x] = argb[cells[x]];
            for (int x = firstUnreached; x < width; ++x)
                first[x] = drawn[x] ? argb[cells[x]] : background;
        } else {
            uint32_t* at = first;
            for (int x = 0; x < firstUnreached; ++x, at += zoom)
                std::fill_n(at, zoom, argb[cells[x]]);
            for (int x = firstUnreached; x < width; ++x, at += zoom)
                std::fill_n(at, zoom, drawn[x] ? argb[cells[x]] : background);
        }
        // Copies only the drawn width, so any padding up to the stride keeps its contents.
        for (int copy = 1; copy < zoom; ++copy)
            std::memcpy(first + copy * strideInPixels, first, rowBytes);
    }
}

std::vector<uint32_t> RenderZoomed(const PixelGrid& pixels, std::span<const uint8_t> reached,
                                   const Palette& colours, int zoom, uint32_t background) {
    // RenderZoomedInto draws nothing below zoom 1, so the zoom is raised before the buffer is
    // sized.
    zoom = std::max(zoom, 1);
    const size_t screenWidth = static_cast<size_t>(pixels.width()) * static_cast<size_t>(zoom);
    const size_t screenHeight = static_cast<size_t>(pixels.height()) * static_cast<size_t>(zoom);
    std::vector<uint32_t> out(screenWidth * screenHeight);
    RenderZoomedInto(pixels, reached, colours, zoom, background, out.data(),
                     static_cast<ptrdiff_t>(screenWidth));
    return out;
}

} // namespace dat
