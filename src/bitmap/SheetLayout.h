#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dat {

// Where the pictures of a sprite sheet go: a grid of columns read left to right, top to
// bottom, each column as wide as its widest picture and each row as tall as its tallest,
// with padding pixels between neighbouring cells; a picture sits at its cell's top left.
struct SheetSize {
    int width = 0; // a picture's own size, before the zoom
    int height = 0;
};

struct SheetPlace {
    int x = 0; // top left, in sheet pixels
    int y = 0;
    bool operator==(const SheetPlace&) const = default;
};

struct SheetLayout {
    int width = 0; // the sheet, in pixels
    int height = 0;
    int columns = 0;
    std::vector<SheetPlace> places; // one a picture, in the order given
};

// The columns a sheet of count pictures gets when none are asked for: as near a square
// grid as count allows.
int DefaultSheetColumns(int count);

// Lays out pictures drawn at zoom. columns above the count are as many as the count.
// Throws DatError when the sheet would be larger than a picture can be (MaxImageSide a
// side, MaxSurfacePixels in all): the sizes are added up in 64 bits and checked before
// anything is allocated. sizes must not be empty; columns, padding and zoom are above 0
// (padding 0 or more).
SheetLayout LayOutSheet(std::span<const SheetSize> sizes, int columns, int padding, int zoom);

} // namespace dat
