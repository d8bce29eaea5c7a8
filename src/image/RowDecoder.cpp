#include "RowDecoder.h"

#include "host/CpuFeatures.h"

#include "RowReader.h"
#include "host/FileChannel.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace dat {

namespace {

constexpr int64_t MinimumRead = int64_t{64} << 10;
constexpr int64_t ZeroTail = 4096;
// A first read at least this large goes on, after its first piece, on a thread of its own
// while the rows are decoded; pieces are small enough for the kernel to copy cheaply.
constexpr int64_t ReadAheadFrom = int64_t{4} << 20;
constexpr int64_t ReadAheadPiece = int64_t{256} << 10;

} // namespace

AlignedBytes RowBuffer::take(int64_t size, int64_t& room) {
    if (kept_ && room_ >= size) {
        room = room_;
        return std::move(kept_);
    }
    room = size;
    return AlignedBytes(new (std::align_val_t{64}) uint8_t[static_cast<size_t>(size)]);
}

void RowBuffer::giveBack(AlignedBytes bytes, int64_t room) {
    if (kept_ && room_ >= room)
        return;
    kept_ = std::move(bytes);
    room_ = room;
}

RowBytes::~RowBytes() {
    stopReadAhead_.store(true);
    if (readAhead_.joinable())
        readAhead_.join();
    if (reuse_ && owned_)
        reuse_->giveBack(std::move(owned_), ownedRoom_);
}

void RowBytes::waitForReadAhead(int64_t end) {
    int64_t filled = filled_.load(std::memory_order_acquire);
    while (filled < end) {
        filled_.wait(filled, std::memory_order_acquire);
        filled = filled_.load(std::memory_order_acquire);
    }
    if (readAheadFailure_) {
        if (readAhead_.joinable())
            readAhead_.join();
        std::rethrow_exception(readAheadFailure_);
    }
    ready_ = filled;
    if (filled == size_ && readAhead_.joinable())
        readAhead_.join();
}

void RowBytes::startReadAhead(uint8_t* buffer, int64_t count) {
    const int64_t firstPiece = std::min(count, ReadAheadPiece);
    file_->readInto(first_, {buffer, static_cast<size_t>(firstPiece)});
    filled_.store(firstPiece, std::memory_order_release);
    try {
        readAhead_ = std::thread([this, buffer, count, firstPiece] {
            for (int64_t at = firstPiece; at < count && !stopReadAhead_.load(); at += ReadAheadPiece) {
                const int64_t piece = std::min(ReadAheadPiece, count - at);
                try {
                    file_->readInto(first_ + at, {buffer + at, static_cast<size_t>(piece)});
                } catch (...) {
                    // The whole buffer counts as filled, so that whoever waits wakes and
                    // meets the failure instead of the bytes.
                    readAheadFailure_ = std::current_exception();
                    filled_.store(count, std::memory_order_release);
                    filled_.notify_all();
                    return;
                }
                filled_.store(at + piece, std::memory_order_release);
                filled_.notify_all();
            }
        });
    } catch (const std::system_error&) {
        file_->readInto(first_ + firstPiece, {buffer + firstPiece, static_cast<size_t>(count - firstPiece)});
        filled_.store(count, std::memory_order_release);
    }
}

RowBytes::RowBytes(const FileChannel& file, int64_t firstPosition, int64_t expectedLength, RowBuffer* reuse,
                   int64_t fileLength)
    : file_(&file), first_(firstPosition), expected_(std::max<int64_t>(expectedLength, 0)), reuse_(reuse) {
    inSource_ = std::max<int64_t>((fileLength < 0 ? file.length() : fileLength) - firstPosition + 1, 0);
}

RowBytes::RowBytes(std::span<const uint8_t> source, int64_t firstPosition)
    : memory_(source), first_(firstPosition) {
    inSource_ = std::max<int64_t>(static_cast<int64_t>(source.size()) - firstPosition + 1, 0);
    if (firstPosition >= 1) {
        // Within the span the rows are read in place.
        data_ = source.data() + (firstPosition - 1);
        size_ = inSource_;
        ready_ = size_;
        filled_.store(size_);
    }
}

void RowBytes::grow(int64_t end) {
    if (!readAhead_.joinable() && readAheadFailure_)
        std::rethrow_exception(readAheadFailure_); // the bytes past the failure were never read
    if (readAhead_.joinable() || filled_.load(std::memory_order_acquire) < size_) {
        if (end <= size_) {
            waitForReadAhead(end);
            return;
        }
        waitForReadAhead(size_); // the buffer is about to be replaced
    }
    // The buffer at least doubles, so that rows crossing it one by one cost linear work.
    // Source bytes are read ahead as far as the expected length; past the source's end
    // the buffer grows only by doubling what it holds.
    // Until the source is covered, the buffer reaches no further than its end (and the
    // zero tail): a last row that looks a little past the end must not double the buffer.
    // The expected bytes come with room for the look past the last code, so a
    // well-formed chunk is read in one go.
    int64_t ahead = std::max({2 * size_, expected_ + ZeroTail, reuse_ ? int64_t{0} : MinimumRead});
    ahead = std::min(ahead, size_ < inSource_ ? inSource_ : 2 * size_);
    int64_t newSize = std::max(end, ahead);
    // Once the source's end is covered, a tail of zeros comes with it: the last rows read
    // a little past their codes, and rows past the end hold no codes.
    if (newSize >= inSource_)
        newSize += ZeroTail;
    // On a cache line: the kernel copies a read into a misaligned buffer several times slower.
    int64_t room = newSize;
    AlignedBytes bigger =
        reuse_ && size_ == 0 ? reuse_->take(newSize, room)
                             : AlignedBytes(new (std::align_val_t{64}) uint8_t[static_cast<size_t>(newSize)]);
    if (size_ > 0)
        std::memcpy(bigger.get(), data_, static_cast<size_t>(size_));
    uint8_t* fresh = bigger.get() + size_;
    const int64_t freshCount = newSize - size_;
    ownedRoom_ = room;
    if (file_ && size_ == 0 && freshCount >= ReadAheadFrom) {
        owned_ = std::move(bigger);
        data_ = owned_.get();
        size_ = newSize;
        startReadAhead(owned_.get(), newSize);
        waitForReadAhead(end);
        return;
    }
    if (file_) {
        // The channel itself gives zeros before the first byte and past the end.
        file_->readInto(first_ + size_, {fresh, static_cast<size_t>(freshCount)});
    } else {
        std::memset(fresh, 0, static_cast<size_t>(freshCount));
        // Source bytes among the new ones: positions first_ + size_ .. on, within 1..span size.
        const int64_t from = std::max<int64_t>(first_ + size_, 1);
        const int64_t to = std::min<int64_t>(first_ + newSize, static_cast<int64_t>(memory_.size()) + 1);
        if (from < to)
            std::memcpy(fresh + (from - first_ - size_), memory_.data() + (from - 1),
                        static_cast<size_t>(to - from));
    }
    owned_ = std::move(bigger);
    data_ = owned_.get();
    size_ = newSize;
    ready_ = size_;
    filled_.store(size_, std::memory_order_release);
}

namespace {

// The row loops are inlined into DecodeRowRecords so that they are built for each of its
// instruction sets.
#if defined(__GNUC__)
#define ForceInline inline __attribute__((always_inline))
#else
#define ForceInline inline
#endif

// Pixels are written in whole 32-byte blocks (one store where the processor has 32-byte
// vectors, two elsewhere) where the row has room: the bytes past a code are overwritten
// by the next code or cleared after the row. Cheaper than a memset call for the short
// runs that make up most rows.
typedef uint8_t Cells32 __attribute__((vector_size(32)));
typedef uint32_t Words8 __attribute__((vector_size(32)));
constexpr int BlockCells = 32;
constexpr int BlockWords = 8;

inline void fillCells(uint8_t* cells, int from, int count, int width, uint8_t index) {
    const int rounded = (count + BlockCells - 1) & ~(BlockCells - 1);
    if (from + rounded <= width) {
        const Cells32 block = Cells32{} + index;
        for (int at = 0; at < rounded; at += BlockCells)
            std::memcpy(cells + from + at, &block, sizeof block);
    } else if (count > 0) {
        std::memset(cells + from, index, static_cast<size_t>(count));
    }
}

inline void fillWords(uint32_t* row, int from, int count, int limit, uint32_t colour) {
    // Four blocks at once whatever the count (most runs are short), then the rest.
    constexpr int first = 4 * BlockWords;
    const int rounded = (count + BlockWords - 1) & ~(BlockWords - 1);
    if (from + std::max(rounded, first) <= limit) {
        const Words8 block = Words8{} + colour;
        uint32_t* to = row + from;
        for (int at = 0; at < first; at += BlockWords)
            std::memcpy(to + at, &block, sizeof block);
        for (int at = first; at < rounded; at += BlockWords)
            std::memcpy(to + at, &block, sizeof block);
    } else {
        std::fill_n(row + from, count, colour);
    }
}

// Painters receive the pixels of a row as codes set them (0-based columns, counts already
// clipped to the row) and draw them.
struct NoPainter {
    void startRow(int) {}
    void run(int, int, uint8_t) {}
    void literals(int, const uint8_t*, int) {}
    void literals8(int, const uint8_t*) {}
    void finishRow(int) {}
};

// Zoom 1: each pixel one word, the row drawn once.
struct Zoom1Painter {
    const RowDrawing& drawing;
    int width;
    uint32_t* row = nullptr;

    void startRow(int y) { row = drawing.out + static_cast<ptrdiff_t>(y) * drawing.strideInPixels; }
    void run(int x, int count, uint8_t index) {
        // Most runs are no longer than 128 pixels: those are written as 128, without a
        // loop whose end depends on the count.
        if (count <= 128 && x + 128 <= width) {
            const Words8 block = Words8{} + drawing.argb[index];
            for (int at = 0; at < 128; at += BlockWords)
                std::memcpy(row + x + at, &block, sizeof block);
        } else {
            fillWords(row, x, count, width, drawing.argb[index]);
        }
    }
    void literals(int x, const uint8_t* indexes, int count) {
        uint32_t* to = row + x;
        for (int i = 0; i < count; ++i)
            to[i] = drawing.argb[indexes[i]];
    }
    // Eight pixels, the first at x.
    void literals8(int x, const uint8_t* indexes) {
        uint32_t* to = row + x;
        for (int i = 0; i < 8; ++i)
            to[i] = drawing.argb[indexes[i]];
    }
    void finishRow(int reachedEnd) { std::fill(row + reachedEnd, row + width, drawing.background); }
};

// Zoom above 1: the first screen row of an image row is drawn, then copied zoom - 1 times.
struct ZoomedPainter {
    const RowDrawing& drawing;
    int width; // in image pixels
    uint32_t* row = nullptr;

    void startRow(int y) {
        row = drawing.out + static_cast<ptrdiff_t>(y) * drawing.zoom * drawing.strideInPixels;
    }
    void run(int x, int count, uint8_t index) {
        const int zoom = drawing.zoom;
        fillWords(row, x * zoom, count * zoom, width * zoom, drawing.argb[index]);
    }
    void literals(int x, const uint8_t* indexes, int count) {
        const int zoom = drawing.zoom;
        uint32_t* to = row + static_cast<ptrdiff_t>(x) * zoom;
        for (int i = 0; i < count; ++i, to += zoom)
            std::fill_n(to, zoom, drawing.argb[indexes[i]]);
    }
    void literals8(int x, const uint8_t* indexes) { literals(x, indexes, 8); }
    void finishRow(int reachedEnd) {
        const int zoom = drawing.zoom;
        std::fill(row + static_cast<ptrdiff_t>(reachedEnd) * zoom, row + static_cast<ptrdiff_t>(width) * zoom,
                  drawing.background);
        const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(zoom) * sizeof(uint32_t);
        for (int copy = 1; copy < zoom; ++copy)
            std::memcpy(row + copy * drawing.strideInPixels, row, rowBytes);
    }
};

// Bytes a code may write past its pixels, and read past its bytes, on the fast paths
// below: the row's room is checked once per code, the bytes after the row's codes once
// per row.
constexpr int Slack = 128;

// Flags the bytes of word that are 255 (high bit of each such byte; a flag can also
// appear above a true 255, never without one below it, so masking the low bytes keeps
// "is any of them 255" exact).
inline uint64_t flags255(uint64_t word) {
    constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    return (~word - ones) & word & highs;
}

constexpr int FirstLiterals = 16;

// A literal group of count codes at bytes whose pixels fit the row, eight at a time:
// cells and picture are written in whole blocks of eight (the extra pixels are
// overwritten by the next codes or cleared after the row). Returns false, leaving the
// pixels to be rewritten code by code, when one of the codes is 255 (an escape).
template <class Painter>
inline bool literalGroup(const uint8_t* bytes, int count, uint8_t* cells, int x, Painter& painter) {
    // masks[n]: the low n bytes of a word.
    static constexpr uint64_t masks[9] = {
        0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF, ~uint64_t{0}};
    uint64_t found = 0;
    auto eightAt = [&](int i) {
        uint64_t eight;
        std::memcpy(&eight, bytes + i, 8);
        found |= flags255(eight) & masks[std::clamp(count - i, 0, 8)];
        std::memcpy(cells + x + i, &eight, 8);
        painter.literals8(x + i, bytes + i);
    };
    // The first 32 whatever the count (most groups are short), then the rest.
    for (int i = 0; i < FirstLiterals; i += 8)
        eightAt(i);
    for (int i = FirstLiterals; i < count; i += 8)
        eightAt(i);
    return found == 0;
}

// One row's codes at codes..end - 1; at least Slack bytes after end are there to be read
// (the first of them, the next record's first byte, for a two-byte code that spills).
// The rules are RowReader's: 255, n is n pixels of 255 anywhere; 128 + m opens a group of
// m codes when m codes are left; outside a group n, c is a run when it fits the row, else
// n is a single pixel; inside a group every other byte is a single pixel. Returns the
// next record's start.
template <class Painter>
ForceInline const uint8_t* decodeRow(const uint8_t* codes, const uint8_t* end, int width, uint8_t* cells,
                                     Painter& painter, int& reachedEnd) {
    const uint8_t* at = codes;
    int x = 0;
    auto fill = [&](int count, uint8_t index) {
        if (count <= Slack && x + Slack <= width) {
            const Cells32 block = Cells32{} + index;
            for (int i = 0; i < Slack; i += BlockCells)
                std::memcpy(cells + x + i, &block, sizeof block);
        } else {
            fillCells(cells, x, count, width, index);
        }
        painter.run(x, count, index);
        x += count;
    };
    auto single = [&](const uint8_t* index) {
        if (x < width) {
            cells[x] = *index;
            painter.literals(x, index, 1);
            ++x;
        }
    };
    while (at < end) {
        const uint8_t* code = at++;
        const uint8_t b = *code;
        if (static_cast<uint8_t>(b - 129) < 126 && b - 128 <= end - at) {
            int owed = b - 128;
            if (x + std::max(owed + 8, FirstLiterals) <= width && literalGroup(at, owed, cells, x, painter)) {
                x += owed;
                at += owed;
                continue;
            }
            // Escapes inside the group, or pixels near the row's end: code by code.
            while (owed > 0 && at < end) {
                const uint8_t* inner = at++;
                --owed;
                if (*inner == 255) {
                    const int count = *at++;
                    fill(std::min(count, width - x), 255);
                } else {
                    single(inner);
                }
            }
            continue;
        }
        // An escape (255, n) and a run (n, c) differ only in which byte is the count; they
        // share one path so that mixed rows do not pay a mispredicted branch per code.
        const bool escape = b == 255;
        if (escape | (x + b <= width)) {
            const uint8_t second = *at++;
            // count = escape ? second : b, index = escape ? 255 : second, without a branch.
            const int escapeMask = -static_cast<int>(escape);
            const int count = b ^ ((b ^ second) & escapeMask);
            fill(std::min(count, width - x), static_cast<uint8_t>(second | escapeMask));
        } else {
            single(code);
        }
    }
    // Wide stores may have written bytes past the last code: nothing reached them, nor
    // the rest of the row, which holds whatever the grid held.
    if (x < width)
        std::memset(cells + x, 0, static_cast<size_t>(width - x));
    reachedEnd = x;
    return at;
}

template <class Painter>
ForceInline int64_t decodeRecords(RowBytes& bytes, int width, int height, uint8_t* cells, Painter& painter,
                                  std::vector<int>& reachedEnds, const RowBands* bands) {
    int64_t record = 0; // offset of the next record among the bytes
    for (int y = 0; y < height; ++y) {
        const uint8_t* base = bytes.reach(record + 2);
        const int codeCount = (base[record] << 8 | base[record + 1]) - 2;
        const int64_t codesAt = record + 2;
        record = codesAt;
        painter.startRow(y);
        int reachedEnd = 0;
        const int rowInCells = bands ? y % bands->rows : y;
        uint8_t* rowCells = cells + static_cast<ptrdiff_t>(rowInCells) * width;
        if (codeCount <= 0) {
            std::memset(rowCells, 0, static_cast<size_t>(width)); // no code reaches any pixel
        } else {
            // The codes, the byte a spilling code may take from the next record and the
            // bytes the fast paths may read past them.
            base = bytes.reach(codesAt + codeCount + Slack);
            const uint8_t* next =
                decodeRow(base + codesAt, base + codesAt + codeCount, width, rowCells, painter, reachedEnd);
            record = next - base;
        }
        painter.finishRow(reachedEnd);
        reachedEnds[static_cast<size_t>(y)] = reachedEnd;
        if (bands && (rowInCells + 1 == bands->rows || y + 1 == height))
            bands->done(y - rowInCells, rowInCells + 1);
    }
    return record;
}

} // namespace

namespace {

// The body of DecodeRowRecords, built once for every instruction set it is dispatched to.
ForceInline int64_t DecodeRowRecordsBody(RowBytes& bytes, int width, int height, uint8_t* cells,
                                         const RowDrawing* drawing, std::vector<int>& reachedEnds,
                                         const RowBands* bands) {
    reachedEnds.assign(static_cast<size_t>(std::max(height, 0)), 0);
    if (width <= 0 || height <= 0)
        return 0; // nothing to set or draw; the rows need not be read
    if (!drawing || !drawing->out || drawing->zoom < 1) {
        NoPainter painter;
        return decodeRecords(bytes, width, height, cells, painter, reachedEnds, bands);
    }
    if (drawing->zoom == 1) {
        Zoom1Painter painter{*drawing, width};
        return decodeRecords(bytes, width, height, cells, painter, reachedEnds, bands);
    }
    ZoomedPainter painter{*drawing, width};
    return decodeRecords(bytes, width, height, cells, painter, reachedEnds, bands);
}

#if defined(__GNUC__) && defined(__x86_64__)
#define DAT_AVX2_ROWS 1
__attribute__((target("avx2"))) int64_t DecodeRowRecordsAvx2(RowBytes& bytes, int width, int height,
                                                             uint8_t* cells, const RowDrawing* drawing,
                                                             std::vector<int>& reachedEnds,
                                                             const RowBands* bands) {
    return DecodeRowRecordsBody(bytes, width, height, cells, drawing, reachedEnds, bands);
}
#endif

} // namespace

int64_t DecodeRowRecords(RowBytes& bytes, int width, int height, uint8_t* cells, const RowDrawing* drawing,
                         std::vector<int>& reachedEnds, const RowBands* bands) {
#ifdef DAT_AVX2_ROWS
    if (VectorWidthAvailable(VectorWidth::Avx2))
        return DecodeRowRecordsAvx2(bytes, width, height, cells, drawing, reachedEnds, bands);
#endif
    return DecodeRowRecordsBody(bytes, width, height, cells, drawing, reachedEnds, bands);
}

} // namespace dat
