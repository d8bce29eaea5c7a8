#pragma once

#include "archive/Document.h"

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace dat {

// How many of a palette file's indexes went into the palette by colour.
struct IndexMatchCount {
    int used = 0;    // distinct indexes the picture uses (transparent ones aside)
    int matched = 0; // of those, the ones matched by colour
};

// Puts the indexes of a file with a colour table (fileColours[i]: its colour for index i)
// into palette. Editors that sort or compact a colour table write indexes that name other
// colours than the archive's palette, so: an index whose colour in the file is the
// palette's colour at that index stays; every other index the picture uses is matched to
// the palette as a truecolour pixel is (an exact colour finds its own entry). An index
// the table holds no colour for stays. With keepIndexes every index stays. The file's
// indexes in transparent become transparentIndex, whatever their colours, when it is given.
IndexMatchCount PutIndexesIntoPalette(std::vector<uint8_t>& indexes, std::span<const Rgb> fileColours,
                                      const Palette& palette, bool keepIndexes,
                                      const std::bitset<256>& transparent = {},
                                      std::optional<uint8_t> transparentIndex = std::nullopt);

} // namespace dat
