#pragma once

#include "support/ArchiveBuilder.h"
#include "support/InProcessTool.h" // RunTool

#include <filesystem>
#include <string>
#include <vector>

namespace dat::test {

// The small archive most tests use: p000CPal (RampPalette), u000RLEi (3 x 2, palette
// p000: rows 5 5 5 and 7 8 with the last pixel reached by no code), p001CPal
// (SecondPalette), u001RLEi (2 x 2, palette p001: rows 9 9 and 10 10).
ArchiveBuilder SmallArchive();

// Colour of index c of a palette as QImage gives it (0xFFRRGGBB).
uint32_t ArgbOf(const Palette& palette, int c);

// The indexes of entry (counted from 1, as dat-tool lists them) as the archive at path now
// decodes them, row by row.
std::vector<int> DecodedIndexes(const std::filesystem::path& path, int entry);

// The bytes of a minimal bitmap file of the given bit depth whose pixels are all 0.
std::string BitmapOfDepth(int width, int height, int bitsPerPixel);

} // namespace dat::test
