#pragma once

#include "archive/Document.h"
#include "archive/PixelGrid.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dat {

class PaletteMatcher;

// A picture file turned into palette indexes by the rules of dat-tool import.
struct ImportedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indexes; // width x height, top row first
    // The colours were matched to a palette (any file without one); otherwise the file's
    // own indexes were taken as they are.
    bool matched = false;
    // A 24-bit BMP, matched by the reader of "Replace Image with bmp".
    bool bitmap24 = false;
    // The line saying how many of a palette file's indexes were matched by colour; empty
    // when none was (see IndexMatchNote).
    std::string colourNote;
};

// How import, import-all and add read their picture files: a transparent index, and
// whether a palette file's indexes are kept as they are.
struct PictureImportOptions {
    std::optional<uint8_t> transparentIndex;
    bool keepIndexes = false;
};

// Reads the picture file at path by the rules of ReadPictureIndexes: a file with a palette
// gives its indexes (put into the palette that palette() gives, unless options keep them),
// any other is matched to that palette. sized(width, height), when given, is asked before
// the pixels are read and may throw to refuse the size; the transparent index takes the
// pixels whose alpha is below 128. Throws DatError naming the file when it is missing,
// unreadable or damaged. matcher, a matcher of that palette kept across a batch, spares
// making one per picture.
ImportedPicture ReadPictureForImport(const std::filesystem::path& path,
                                     const std::function<Palette()>& palette,
                                     const std::function<void(int width, int height)>& sized = {},
                                     const PictureImportOptions& options = {},
                                     PaletteMatcher* matcher = nullptr);

// The picture's indexes as a grid (palette number 0); the second takes them over.
PixelGrid GridOfPicture(const ImportedPicture& picture);
PixelGrid GridOfPicture(ImportedPicture&& picture);

// The rows the new chunk holds, end to end: a 24-bit BMP's as "Replace Image with bmp" encodes them;
// empty for every other picture, which is encoded as "Save Image" encodes.
std::string ImportedRows(const ImportedPicture& picture);

} // namespace dat
