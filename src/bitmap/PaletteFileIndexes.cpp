/*
 * Rewrites a picture's indexes through a table of 256 replacements, so that a colour is matched
 * once per index and not per pixel.
 */
#include "bitmap/PaletteFileIndexes.h"

#include "bitmap/PaletteMatcher.h"

#include <array>
#include <numeric>

namespace dat {

IndexMatchCount PutIndexesIntoPalette(std::vector<uint8_t>& indexes, std::span<const Rgb> fileColours,
                                      const Palette& palette, bool keepIndexes,
                                      const std::bitset<256>& transparent,
                                      std::optional<uint8_t> transparentIndex) {
    std::bitset<256> used;
    for (uint8_t index : indexes)
        used.set(index);
    // Transparent indexes are left out of the count, since they are replaced without looking at
    // their colours.
    if (transparentIndex)
        used &= ~transparent;

    std::array<uint8_t, 256> becomes;
    std::iota(becomes.begin(), becomes.end(), uint8_t{0});
    IndexMatchCount count;
    count.used = static_cast<int>(used.count());
    for (size_t index = 0; index < becomes.size(); ++index) {
        if (transparentIndex && transparent.test(index)) {
            becomes[index] = *transparentIndex;
        } else if (!keepIndexes && used.test(index) && index < fileColours.size() &&
                   fileColours[index] != palette[index]) {
            becomes[index] = MatchPaletteIndexPlain(palette, fileColours[index][0], fileColours[index][1],
                                                    fileColours[index][2]);
            // Counted even when the match turns out to be the same index.
            ++count.matched;
        }
    }
    // When the table still maps each index to itself, the pass over the pixels is spared.
    bool changes = false;
    for (size_t index = 0; index < becomes.size(); ++index)
        changes = changes || becomes[index] != index;
    if (changes)
        for (uint8_t& index : indexes)
            index = becomes[index];
    return count;
}

} // namespace dat
