#pragma once

#include "PixelGrid.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dat {

struct IndexRow {
    int32_t offset = 0; // 0-based file offset of the chunk's tag
    int32_t length = 0; // whole chunk length
    bool operator==(const IndexRow&) const = default;
};

using Rgb = std::array<uint8_t, 3>; // red, green, blue
using Palette = std::array<Rgb, 256>;

// The tables of an open archive: its index and its palettes. Entries are numbered from 0
// in index order (IndexTable[i] and EntryNames[i] describe entry i); palettes from 0 in
// the order of their "CPal" entries. What the views show (zoom, pictures, the entries
// shown) is the editor's own.
struct Document {
    std::filesystem::path ArchivePath;
    int32_t IndexPos = 0;        // 1-based position of the "Indx" tag
    uint32_t IndexSizeField = 0; // the index's size field as it stands, not interpreted
    int16_t EntryCount = 0;      // rows of IndexTable and EntryNames
    std::vector<IndexRow> IndexTable;
    std::vector<std::string> EntryNames;

    int16_t PaletteCount = 0;
    std::vector<std::string> PaletteNames; // elements 0..PaletteCount, the last one empty
    std::vector<Palette> PaletteRGB;       // palettes 0..PaletteCount, the last one all 0

    // Entries whose chunk runs past the end of the file or whose
    // palette chunk is too short: readable as zeros, never carried into a rewrite.
    std::vector<int> DamagedEntries;
};

} // namespace dat
