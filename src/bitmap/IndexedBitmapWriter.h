#pragma once

#include "archive/Document.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace dat {

// An 8-bit indexed Windows bitmap written as it is made, so that a large picture is
// never held as a file in memory: a 14-byte file header and a 40-byte info header
// (3937 pixels a metre, 256 colours used and important), the colour table of 256
// (blue, green, red, 0) records, then the rows bottom-up, each padded to 4 bytes with
// zeros. These are the bytes dat-tool's indexed export has always written.
//
// The rows are handed in order from the top, as a decoder makes them. putAt(offset,
// bytes) receives every byte of the file once, in pieces of about a mebibyte: the
// headers and colour table first at offset 0, then the rows from the end of the file
// backwards, since the file holds them bottom-up.
class IndexedBitmapWriter {
public:
    using PutAt = std::function<void(int64_t offset, std::span<const uint8_t> bytes)>;

    // Puts the headers and the colour table. Throws DatError for a size a bitmap
    // cannot hold (nothing is put).
    IndexedBitmapWriter(int width, int height, const Palette& palette, PutAt putAt);

    // The next row from the top: width indexes.
    void addRow(const uint8_t* indexes);
    // Puts the rows not yet put; every row must have been added.
    void finish();

    // The size of such a file.
    static int64_t fileSize(int width, int height);

private:
    void putRows();

    int width_;
    int height_;
    size_t stride_;
    int rowsPerPiece_;
    PutAt putAt_;
    std::vector<uint8_t> piece_;
    int rowsAdded_ = 0;
    int rowsInPiece_ = 0;
};

} // namespace dat
