#pragma once

#include "archive/Document.h"
#include "archive/PixelGrid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dat {

class FileChannel;

// A picture chunk that a palette draws, and the image entries that list it (aliases).
struct PalettePicture {
    std::vector<int> entries; // 0-based, in index order; the first names the picture
    int32_t offset = 0;
};

// The pictures drawn with palette paletteNumber: image entries whose chunk is tagged "RLEi"
// and whose palette field selects, as the views select it, that palette or another palette
// entry on the same chunk. Each chunk once, in the index order of its first entry.
std::vector<PalettePicture> PicturesDrawnWith(const Document& doc, const FileChannel& archive,
                                              int paletteNumber);

// A picture's indexes as the views draw them, and whether its rows hold exactly those
// pixels: every pixel reached by a code, within the chunk's own bytes.
struct PictureIndexes {
    bool decoded = false;         // false: not decoded at all (fault says why), grid empty
    PixelGrid grid;               // pixels no code reaches hold 0
    std::vector<int> reachedEnds; // for each row, how many of its leading pixels codes reach
    std::string fault; // why they are not ("its rows stop short of its width"); empty when they are
    bool exact() const { return fault.empty(); }
};

// Decodes the picture of image entry `entry`. A chunk that runs past the end of the file,
// or that claims far more pixels than its bytes can cover, is not decoded, so that no
// picture is allocated beyond what its bytes can stand for.
PictureIndexes DecodePictureIndexes(const Document& doc, const FileChannel& archive, int entry);

} // namespace dat
