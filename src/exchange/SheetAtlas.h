#pragma once

#include "exchange/ExportManifest.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dat {

// The JSON file beside a sprite sheet: where each picture's cell lies. sheet-export writes
// it, sheet-import reads it back to cut the sheet up.
struct SheetCell {
    // number, name, palette and flags as export-all's manifest gives them; width and
    // height are the cell's, in sheet pixels (the picture's own size times the zoom).
    ManifestPicture picture;
    int x = 0; // top left, in sheet pixels
    int y = 0;
};

struct SheetAtlas {
    std::string sheet; // the sheet's file name
    int zoom = 1;
    bool indexed = false; // the sheet holds palette indexes (all its pictures share one palette)
    int width = 0;
    int height = 0;
    std::vector<SheetCell> cells;
};

// The atlas beside the sheet at sheetPath: the same name ending in .json.
std::filesystem::path AtlasPathOf(const std::filesystem::path& sheetPath);

// One JSON object: archive, sheet, zoom, indexed, width, height, and "pictures", one
// object a line (number, name, x, y, width, height, palette, flags).
std::string AtlasText(std::string_view archiveName, const SheetAtlas& atlas);

// Reads an atlas back: every picture must give "name", "x", "y", "width" and "height";
// "number", "palette", "flags" and the sheet's fields may be left out. Throws DatError
// naming shownName for a file that is no such atlas (an ordinary file of at most
// MaxManifestBytes).
SheetAtlas ReadAtlasFile(const std::filesystem::path& path, std::string_view shownName);
SheetAtlas ParseAtlas(std::string_view text, std::string_view shownName);

} // namespace dat
