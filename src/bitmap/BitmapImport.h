#pragma once

#include "archive/Document.h"
#include "bitmap/BitmapReader.h"
#include "host/FileChannel.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dat {

// "Replace Image with bmp": reads the 24-bit bitmap at bitmapPath, matches every pixel
// to palette (the editor's: the palette shown last), encodes each row with
// EncodeBitmapRow and rewrites the archive so that image entry holds the new rows; the
// archive is reopened on the channel and its index reloaded.
// Returns false, writing nothing, when entry is no image entry. Throws DatError
// (BitDepthError for another bit depth) with nothing written when no bitmap is chosen
// (empty path), no archive is open, the bitmap is unusable, or its size differs from
// the image it replaces.
bool ReplaceWithBitmap(Document& doc, FileChannel& archive, int entry,
                       const std::filesystem::path& bitmapPath, const Palette& palette);

// The palette indexes of a bitmap's pixels, top row first.
std::vector<uint8_t> MatchBitmapToPalette(const Bitmap24& bitmap, const Palette& palette);

// The import's own road: reads the 24-bit bitmap at path slice by slice and matches its
// pixels to palette as they come, without holding its colours. sized(width, height),
// when given, is asked first and may throw to refuse the size.
struct MatchedBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indexes; // top row first
};
// matcher, a matcher of palette kept across a batch, matches a picture whose rows are
// matched in one stretch; without it, or for more stretches, each makes its own.
MatchedBitmap ReadAndMatchBitmap(const std::filesystem::path& path, const Palette& palette,
                                 const std::function<void(int width, int height)>& sized = {},
                                 class PaletteMatcher* matcher = nullptr);

// The rows of an index picture (width x height, top row first) as the new chunk holds
// them: one EncodeBitmapRow record per row, top row first, end to end in one buffer.
std::string EncodeBitmapRows(std::span<const uint8_t> indexes, int width, int height);

} // namespace dat
