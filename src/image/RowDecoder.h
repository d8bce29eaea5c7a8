#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <thread>
#include <vector>

namespace dat {

class FileChannel;

// The bytes of an image's row records, from the first record on, in one buffer: read
// from the source as far as the rows reach, zeros past its end (and before its start).
// The buffer grows by doubling, so the bytes read stay within twice what the rows need
// and never beyond the source, and only the zeros the rows reach are made.
struct AlignedDelete {
    void operator()(uint8_t* bytes) const { ::operator delete[](bytes, std::align_val_t{64}); }
};
using AlignedBytes = std::unique_ptr<uint8_t[], AlignedDelete>;

// The buffer of one image's rows after another's, for a batch that decodes many: a buffer
// made for each image, however briefly, splits the heap among the batch's other
// allocations, which then keeps growing.
class RowBuffer {
public:
    // Room for at least size bytes: the kept buffer when it has that, otherwise a new one;
    // room receives its size.
    AlignedBytes take(int64_t size, int64_t& room);
    // Keeps bytes (room bytes long) for the next image, unless the one kept is larger.
    void giveBack(AlignedBytes bytes, int64_t room);

private:
    AlignedBytes kept_;
    int64_t room_ = 0;
};

class RowBytes {
public:
    // expectedLength: the bytes the rows are thought to take (from the chunk's size field),
    // read at the first reach: in one go, or for a large chunk its first piece at once and
    // the rest on a thread of its own, each reach waiting only for the bytes it asks for.
    // With reuse, the first read is that long and no more, into reuse's buffer.
    // fileLength: the file's length, when the caller has just asked for it (-1: ask).
    RowBytes(const FileChannel& file, int64_t firstPosition, int64_t expectedLength,
             RowBuffer* reuse = nullptr, int64_t fileLength = -1);
    // Memory source: byte i of the span (0-based) is at position i + 1.
    RowBytes(std::span<const uint8_t> source, int64_t firstPosition);
    ~RowBytes();
    RowBytes(const RowBytes&) = delete;
    RowBytes& operator=(const RowBytes&) = delete;

    // Bytes 0..end - 1 of the rows (byte 0 at the first position); valid until the next call.
    // Throws the DatError of a read that failed, on whichever thread it was made.
    const uint8_t* reach(int64_t end) {
        if (end > ready_)
            grow(end);
        return data_;
    }

private:
    void grow(int64_t end);
    void startReadAhead(uint8_t* buffer, int64_t count);
    void waitForReadAhead(int64_t end);

    const FileChannel* file_ = nullptr;
    std::span<const uint8_t> memory_;
    int64_t first_ = 1;
    int64_t inSource_ = 0; // bytes from first_ to the end of the source
    int64_t expected_ = 0;
    RowBuffer* reuse_ = nullptr;
    AlignedBytes owned_;
    int64_t ownedRoom_ = 0; // owned_'s length, at least size_
    const uint8_t* data_ = nullptr;
    int64_t size_ = 0;  // bytes the buffer holds room for
    int64_t ready_ = 0; // bytes of it that may be read
    // While a read-ahead goes on: the bytes it has put in the buffer so far.
    std::atomic<int64_t> filled_{0};
    std::atomic<bool> stopReadAhead_{false};
    // Set by the read-ahead before it marks the buffer filled, when a read fails.
    std::exception_ptr readAheadFailure_;
    std::thread readAhead_;
};

// Where the rows are drawn while they are decoded, pixel (x, y) as the zoom x zoom
// square at (zoom (x - 1), zoom (y - 1)) of 0xFFRRGGBB pixels, rows strideInPixels apart.
struct RowDrawing {
    const uint32_t* argb = nullptr; // the 256 colours
    int zoom = 1;
    uint32_t background = 0; // for pixels no code reaches
    uint32_t* out = nullptr;
    ptrdiff_t strideInPixels = 0;
};

// Decodes height row records of width pixels into cells (row y, 1-based, at
// cells + (y - 1) width; every cell is written, pixels no code reaches as 0, so the
// cells need not be cleared first) exactly as RowReader reads them, and draws
// them when drawing is given. reachedEnds[y - 1] becomes the number of leading pixels of
// row y that codes reached. Work is bounded by the bytes the rows cover plus width x height.
// With bands, cells holds only bands->rows rows: row y goes to row y % rows of it, and
// done(firstRow, count) is called (0-based, from the top) each time the rows have filled
// it or the last row is decoded. Gives where the next record would begin among the bytes
// (0 at the first position): where a reader of the rows ends, spilled codes included.
struct RowBands {
    int rows = 1;
    std::function<void(int firstRow, int count)> done;
};
int64_t DecodeRowRecords(RowBytes& bytes, int width, int height, uint8_t* cells, const RowDrawing* drawing,
                         std::vector<int>& reachedEnds, const RowBands* bands = nullptr);

} // namespace dat
