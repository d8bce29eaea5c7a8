#pragma once

#include "archive/Document.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace dat {

// What the headers of a Windows bitmap file say, every field checked against the file's
// length and the picture limits before anything else is read.
struct BitmapLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;     // 1, 2, 4, 8, 16, 24 or 32
    uint32_t compression = 0; // 0 none, 1 RLE8, 2 RLE4, 3 and 6 bit fields
    int64_t pixelOffset = 0;  // 0-based
    // Uncompressed rows: the bytes they need from pixelOffset (the last row may lack its
    // padding). Compressed rows: the bytes from pixelOffset to the end of the file.
    int64_t pixelBytes = 0;
    // The colour table of an indexed bitmap: where it starts (0-based), how many entries
    // the file holds there (at most 2^bitsPerPixel, none past the pixel data's start), and
    // the bytes of each (blue, green, red and, but for the oldest header, one unused).
    int64_t colourTableOffset = 0;
    int colourCount = 0;
    int colourEntryBytes = 4;

    bool indexed() const { return bitsPerPixel <= 8; }
};

// The first bytes of a bitmap file the headers can take (file header and the longest
// information header).
inline constexpr size_t BitmapHeadLength = 14 + 124;

// Reads the headers from head (the file's first bytes, at most BitmapHeadLength) of a
// file fileLength bytes long. Throws DatError naming fileName for a file that is no
// bitmap, has a header or compression this reader does not know, a size beyond the
// limits, or rows the file does not hold.
BitmapLayout ReadBitmapLayout(std::span<const uint8_t> head, int64_t fileLength, std::string_view fileName);

// The palette indexes of a bitmap of 1, 2, 4 or 8 bits per pixel, top row first.
struct IndexedBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indexes; // width x height
    std::vector<Rgb> colours;     // the colour table, as the file holds it
};

// Decodes an indexed bitmap from the bytes of the whole file: uncompressed rows, RLE8 or
// RLE4. Compressed data must give every pixel before it ends; data that ends early,
// leaves pixels unset (end-of-line, delta and end-of-bitmap codes skip pixels) or
// runs past the file is refused. Throws DatError naming fileName.
IndexedBitmap DecodeIndexedBitmap(std::span<const uint8_t> fileBytes, std::string_view fileName);

// The same from a file, reading no more of it than the pixels need. sized(width, height),
// when given, is asked before the pixels are read and may throw to refuse the size.
IndexedBitmap ReadIndexedBitmap(const std::filesystem::path& path,
                                const std::function<void(int width, int height)>& sized = {});

} // namespace dat
