#pragma once

#include "archive/Document.h"
#include "image/PaletteOrder.h"
#include "image/PalettePictures.h"

#include <string>
#include <vector>

namespace dat {

class FileChannel;

// How many pixels of one picture use each index of its palette.
struct PictureUsage {
    PalettePicture picture;
    bool counted = false; // false: the picture could not be decoded (fault says why)
    IndexCounts counts{}; // pixels that codes reach; the others show no colour of the palette
    std::string fault;    // as PictureIndexes gives it
};

struct PaletteUsage {
    std::vector<PictureUsage> pictures; // as PicturesDrawnWith lists them
    IndexCounts counts{};               // over every picture counted, each chunk once
};

// The use of each index of palette paletteNumber by the pictures drawn with it, decoded one
// at a time.
PaletteUsage CountPaletteUsage(const Document& doc, const FileChannel& archive, int paletteNumber);

// How many of a picture's reached pixels (those of grid row y up to reachedEnds[y - 1])
// use each index.
IndexCounts CountIndexes(const PictureIndexes& indexes);

} // namespace dat
