#pragma once

#include "archive/Document.h"

#include <string>
#include <vector>

namespace dat {

// The colours of a palette chunk held in memory (tag first, ReadsAsPalette), as its
// records hold them (the high bytes of the intensities).
Palette ColoursOfPaletteChunk(const std::string& chunk);

// chunk with its first colours replaced (only those bytes of the records).
std::string WithPaletteColours(std::string chunk, const std::vector<Rgb>& colours);

} // namespace dat
