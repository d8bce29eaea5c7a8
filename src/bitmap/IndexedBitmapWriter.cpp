/*
 * Streams an 8-bit bitmap through the caller's callback from one reused buffer. The constructor
 * builds the headers and colour table in piece_ and puts them; addRow then fills the same buffer
 * from its last row slot towards its first, and putRows sends it when it is full. finish must
 * follow the last row, because it sends a partly filled piece and checks that the row count is
 * right.
 */
#include "bitmap/IndexedBitmapWriter.h"

#include "archive/Format.h"
#include "host/DatError.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace dat {

namespace {

constexpr int64_t HeaderLength = 14 + 40;
constexpr int64_t PixelsAt = HeaderLength + 256 * 4;
constexpr uint32_t PixelsPerMetre = 3937; // 100 dots per inch
constexpr size_t PieceLength = size_t{1} << 20;

int64_t RowStride(int width) {
    return (int64_t{width} + 3) / 4 * 4;
}

void PutU16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void PutU32(uint8_t* at, uint32_t value) {
    PutU16(at, value & 0xFFFF);
    PutU16(at + 2, value >> 16);
}

} // namespace

// For 5 x 3 pixels this is 54 + 1024 + 3 * 8 = 1102 bytes.
int64_t IndexedBitmapWriter::fileSize(int width, int height) {
    return PixelsAt + RowStride(width) * height;
}

IndexedBitmapWriter::IndexedBitmapWriter(int width, int height, const Palette& palette, PutAt putAt)
    : width_(width), height_(height), putAt_(std::move(putAt)) {
    if (width <= 0 || height <= 0 || int64_t{width} * height > MaxSurfacePixels)
        throw DatError("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels cannot be stored as a bitmap");
    stride_ = static_cast<size_t>(RowStride(width));
    // A piece holds whole rows (a row is at most 32 KiB).
    rowsPerPiece_ = static_cast<int>(std::min<size_t>(PieceLength / stride_, static_cast<size_t>(height)));
    // The headers are assembled here too, so the buffer holds at least their 1078 bytes even when
    // the rows need fewer, such as 16 for a 4 x 4 picture.
    piece_.assign(std::max(static_cast<size_t>(rowsPerPiece_) * stride_, static_cast<size_t>(PixelsAt)), 0);

    uint8_t* head = piece_.data();
    const int64_t imageSize = static_cast<int64_t>(stride_) * height;
    head[0] = 'B';
    head[1] = 'M';
    PutU32(head + 2, static_cast<uint32_t>(PixelsAt + imageSize));
    PutU32(head + 10, static_cast<uint32_t>(PixelsAt));
    PutU32(head + 14, 40);
    PutU32(head + 18, static_cast<uint32_t>(width));
    PutU32(head + 22, static_cast<uint32_t>(height)); // positive: bottom row first
    PutU16(head + 26, 1);
    PutU16(head + 28, 8);
    PutU32(head + 34, static_cast<uint32_t>(imageSize));
    PutU32(head + 38, PixelsPerMetre);
    PutU32(head + 42, PixelsPerMetre);
    PutU32(head + 46, 256);
    PutU32(head + 50, 256);
    for (size_t c = 0; c < 256; ++c) {
        uint8_t* record = head + HeaderLength + 4 * c;
        record[0] = palette[c][2];
        record[1] = palette[c][1];
        record[2] = palette[c][0];
        record[3] = 0;
    }
    putAt_(0, {head, static_cast<size_t>(PixelsAt)});
    // Row copies write only width bytes, so header bytes left in the buffer would otherwise end up
    // in the padding.
    std::fill(piece_.begin(), piece_.end(), uint8_t{0}); // the rows' padding stays zero
}

void IndexedBitmapWriter::addRow(const uint8_t* indexes) {
    if (rowsAdded_ >= height_)
        throw DatError("more rows than the bitmap's height were written");
    // Rows y .. y + n - 1 from the top lie in the file one after the other, the last first.
    const int slot = rowsPerPiece_ - 1 - rowsInPiece_;
    std::memcpy(piece_.data() + static_cast<size_t>(slot) * stride_, indexes, static_cast<size_t>(width_));
    ++rowsAdded_;
    if (++rowsInPiece_ == rowsPerPiece_)
        putRows();
}

void IndexedBitmapWriter::finish() {
    if (rowsAdded_ != height_)
        throw DatError("the bitmap was given " + std::to_string(rowsAdded_) + " of its " +
                       std::to_string(height_) + " rows");
    // Nothing is left when the height is a multiple of rowsPerPiece_.
    if (rowsInPiece_ > 0)
        putRows();
}

void IndexedBitmapWriter::putRows() {
    // A partial piece occupies the end of the buffer. With 10 rows and 4 to a piece, the last
    // piece has 2 rows in slots 2 and 3 and goes to file row 0; the first piece went to file row
    // 6.
    const size_t first = static_cast<size_t>(rowsPerPiece_ - rowsInPiece_) * stride_;
    const int64_t fileRow = int64_t{height_} - rowsAdded_;
    // The span views piece_, which later rows overwrite, so putAt must use the bytes before it
    // returns.
    putAt_(PixelsAt + fileRow * static_cast<int64_t>(stride_),
           {piece_.data() + first, static_cast<size_t>(rowsInPiece_) * stride_});
    rowsInPiece_ = 0;
}

} // namespace dat
