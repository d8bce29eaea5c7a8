#pragma once

#include "archive/Document.h"
#include "bitmap/PaletteFileIndexes.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace dat {

// Where a picture's indexes came from.
enum class PictureOrigin {
    PaletteIndexes, // the file's own palette indexes
    MatchedColours, // its colours matched to the palette
    Bitmap24,       // a 24-bit BMP read and matched as "Replace Image with bmp" does
};

// A picture file turned into palette indexes for an archive image.
struct PictureIndexes {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indexes; // width x height, top row first
    PictureOrigin origin = PictureOrigin::PaletteIndexes;
    IndexMatchCount indexMatch; // a file with a palette: its indexes matched by colour
};

struct PictureReadOptions {
    // Every pixel whose alpha is below 128 becomes this index (pixels of a palette file
    // by the alpha of their colour table entry).
    std::optional<uint8_t> transparentIndex;
    // Asked with the picture's size before its pixels are read; may throw to refuse it.
    std::function<void(int width, int height)> sized;
    // A file with a palette keeps its indexes whatever colours its table gives them.
    bool keepIndexes = false;
    // A matcher of the palette, kept across a batch of pictures; without it each picture
    // that is matched makes its own.
    class PaletteMatcher* matcher = nullptr;
};

// Reads any picture file that the core or the program's picture library (Qt's reader)
// reads (PNG, BMP, GIF and the formats of the installed image plugins) as palette indexes:
//  - a file with a palette of 1, 2, 4 or 8 bits per pixel (a palette PNG, an indexed
//    BMP, a GIF's first image, any format Qt gives with a colour table) gives its indexes,
//    put into palette by PutIndexesIntoPalette (kept where its colour table agrees with
//    palette, and with keepIndexes);
//  - any other (greyscale PNGs of every depth among them, truecolour, alpha) is matched
//    to palette colour by colour with MatchPaletteIndex;
//  - a 24-bit BMP is read and matched by the bitmap reader of "Replace Image with bmp".
// Bitmap headers are read here, not trusted to Qt: an indexed BMP (and a GIF) is decoded
// by a bounds-checked reader of the core, and a BMP whose rows the file does not hold is
// refused. Library messages met on the way end up in the error, never on stderr.
// Only regular files are opened. Throws DatError naming the file.
PictureIndexes ReadPictureIndexes(const std::filesystem::path& path, const Palette& palette,
                                  const PictureReadOptions& options = {});

// The line that says how many of a palette file's indexes were matched by colour; empty
// when none was.
std::string IndexMatchNote(const std::filesystem::path& path, const PictureIndexes& picture);

// The file name extensions of the formats ReadPictureIndexes reads, lower case and without
// the dot: bmp, png and gif always, and every format the program's picture library reads.
std::set<std::string> ReadablePictureExtensions();

// Whether path's extension (case ignored) is one of extensions.
bool HasPictureExtension(const std::filesystem::path& path, const std::set<std::string>& extensions);

} // namespace dat
