/*
 * Reads and overwrites the colours inside a palette chunk held as bytes.
 */
#include "exchange/PaletteChunkColours.h"

#include "archive/Format.h"

namespace dat {

Palette ColoursOfPaletteChunk(const std::string& chunk) {
    Palette colours{};
    // The components lie at bytes 2, 4 and 6 of a record. No length is checked, so the chunk must
    // hold all 256 records.
    for (size_t c = 0; c < colours.size(); ++c)
        for (size_t component = 0; component < 3; ++component)
            colours[c][component] = static_cast<uint8_t>(
                chunk[PaletteColoursOffset + c * ColourRecordLength + 2 + 2 * component]);
    return colours;
}

std::string WithPaletteColours(std::string chunk, const std::vector<Rgb>& colours) {
    // Colours past the 256th are ignored.
    for (size_t c = 0; c < colours.size() && c < 256; ++c)
        for (size_t component = 0; component < 3; ++component)
            chunk[PaletteColoursOffset + c * ColourRecordLength + 2 + 2 * component] =
                static_cast<char>(colours[c][component]);
    return chunk;
}

} // namespace dat
