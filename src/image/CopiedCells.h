#pragma once

#include "archive/Document.h"
#include "archive/PixelGrid.h"

#include <optional>
#include <string>
#include <string_view>

namespace dat {

// Cells copied out of a picture, with the palette they were shown in: what the program's
// own clipboard form carries, so that a paste keeps the indexes.
struct CopiedCells {
    PixelGrid cells;
    Palette palette{};
};

// The own form: "DATCELLS", the width and the height (two bytes each, little-endian), the
// palette's 256 red, green, blue triples, then the indexes row by row from the top.
std::string EncodeCopiedCells(const PixelGrid& cells, const Palette& palette);

// Reads the own form back; nothing for bytes of another form, a size of no cells or one
// larger than a picture can be, or a length that does not match the size.
std::optional<CopiedCells> DecodeCopiedCells(std::string_view bytes);

} // namespace dat
