#pragma once

#include "exchange/ExportSource.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dat {

// sheet-export: the pictures packed into one PNG (indexed when they all share one palette,
// else in colour as the primary view draws them) with its atlas beside it.

// Wide enough for any sheet a picture can hold; more is a typing slip.
inline constexpr int MaxSheetPadding = 1024;

struct SheetOptions {
    int columns = 0;                 // 0: as near a square as can be
    int padding = 0;                 // pixels between cells, up to MaxSheetPadding
    std::optional<std::string> only; // a name pattern, completed as a name is
};

struct SheetExport {
    std::filesystem::path atlas;      // where the atlas went
    std::vector<std::string> skipped; // why each picture left out was
};

// Writes the sheet to out (a .png) and its atlas beside it (AtlasPathOf), both through one
// output set that refuses the archive's own file, at the source's zoom. Throws DatError,
// with nothing written, for a pattern that matches nothing, no picture to put on the sheet,
// a sheet past the limits, or a failed read or write.
SheetExport ExportSheet(ExportSource& source, const std::filesystem::path& out, const SheetOptions& options);

} // namespace dat
