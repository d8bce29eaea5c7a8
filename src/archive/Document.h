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

// What the editor knows of the open archive and of the two images on screen. Names
// follow the main window's document tables; rows and elements 0 hold the summary
// (IndexTable[0] = {EntryCount, index size}, IndexNames[0] = "Indx", EntryNames[0] = "").
struct Document {
    std::filesystem::path ArchivePath;
    int32_t IndexPos = 0; // 1-based position of the "Indx" tag
    int16_t EntryCount = 0;
    std::vector<IndexRow> IndexTable;
    std::vector<std::string> IndexNames;
    std::vector<std::string> EntryNames;
    int32_t FilePos = 0;

    int16_t PaletteCount = 0;
    std::vector<std::string> PaletteNames; // elements 0..PaletteCount, the last one empty
    std::vector<Palette> PaletteRGB;       // palettes 0..PaletteCount, the last one all 0

    // Entries (1-based numbers) whose chunk runs past the end of the file or whose
    // palette chunk is too short: readable as zeros, never carried into a rewrite.
    std::vector<int> DamagedEntries;

    int16_t ImageWidth = 0;
    int16_t ImageHeight = 0;
    int16_t PrimaryPalette = 0;
    int16_t Zoom = 1;
    PixelGrid PrimaryPixels;
    PixelGrid SecondaryPixels;
    int PrimaryEntry = 0;
    int SecondaryEntry = 0;
};

} // namespace dat
