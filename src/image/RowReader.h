#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace dat {

class FileChannel;

// Bytes from a 1-based position on, in large blocks; zeros past the end of the source.
// The source is a file channel or a span of memory (a chunk held in memory, a fuzz input).
class BufferedBytes {
public:
    BufferedBytes(const FileChannel& file, int64_t position);
    // Memory source: byte i of the span (0-based) is at position i + 1.
    BufferedBytes(std::span<const uint8_t> bytes, int64_t position);

    uint8_t next() {
        if (at_ == end_)
            refill();
        ++position_;
        return *at_++;
    }
    // The next two bytes as a big-endian number (a row record's length).
    uint16_t be16() {
        const uint8_t high = next();
        return static_cast<uint16_t>(high << 8 | next());
    }
    // Position of the byte next() returns.
    int64_t position() const { return position_; }
    // Last position that holds a byte of the source (0 for an empty source).
    int64_t sourceLength() const { return sourceLength_; }
    // Moves forward without reading (the skipped bytes are known to be zeros, or unwanted).
    void skip(int64_t count);
    // The next count bytes when they are buffered one after the other, else nullptr;
    // nothing is consumed.
    const uint8_t* peek(int64_t count) const { return end_ - at_ >= count ? at_ : nullptr; }

private:
    void refill();

    const FileChannel* file_ = nullptr;
    std::span<const uint8_t> memory_;
    std::vector<uint8_t> block_;
    const uint8_t* at_ = nullptr;
    const uint8_t* end_ = nullptr;
    int64_t position_ = 1;
    int64_t sourceLength_ = 0;
};

// The kinds of code in a row record.
enum class CodeKind : uint8_t {
    Escape,      // 255, n: n pixels of index 255 (inside a literal group too)
    Run,         // n, c: n pixels of index c
    GroupHeader, // 128 + m: opens a literal group of m codes, no pixel
    Single,      // b: one pixel of index b
};

// One code of a row as the reader met it.
struct RowCode {
    CodeKind kind = CodeKind::Single;
    int32_t column = 1;      // 1-based column of the code's first pixel
    int32_t count = 0;       // pixels it sets, after clipping at the row's width (may be 0)
    uint8_t index = 0;       // palette index of those pixels (0 for a group header)
    int64_t position = 0;    // 1-based file position of the code's first byte
    int32_t offsetInRow = 0; // 0-based offset of the first byte among the row's code bytes
    int32_t length = 1;      // bytes the code occupies: 1 or 2. A two-byte code whose first
                             // byte is the row's last code byte takes its second byte from
                             // the next record (offsetInRow + length > codeCount).
};

// What one row record turned out to be.
struct RowRecord {
    int64_t lengthPosition = 0;  // 1-based position of the 2-byte row length
    uint16_t rowLength = 0;      // L, its own 2 bytes included
    int32_t codeCount = 0;       // N = L - 2 (negative for L < 2: no codes)
    int64_t codesPosition = 0;   // position of the first code byte
    int64_t nextRowPosition = 0; // where the next record starts (one byte later after a spill)
    bool spills = false;         // the last code took its second byte from the next record
    // The rest of the row lay past the end of the source and was finished without
    // reading: its single pixels of index 0 are reported, its zero-count runs are not.
    bool finishedPastEnd = false;
};

// Whether any of the count bytes at bytes is 255, eight at a time.
inline bool HoldsByte255(const uint8_t* bytes, int count) {
    constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    auto anyFF = [](uint64_t word) { return ((~word - ones) & word & highs) != 0; };
    if (count >= 8) {
        uint64_t word;
        for (int at = 0; at + 8 <= count; at += 8) {
            std::memcpy(&word, bytes + at, 8);
            if (anyFF(word))
                return true;
        }
        std::memcpy(&word, bytes + count - 8, 8);
        return anyFF(word);
    }
    for (int at = 0; at < count; ++at)
        if (bytes[at] == 255)
            return true;
    return false;
}

// A sink that can take a whole literal group at once: count single pixels whose indexes
// are the bytes at indexes, the first one described by first.
template <class Sink>
concept TakesLiteralSpans = requires(Sink& sink, const RowCode& first, const uint8_t* indexes, int count) {
    sink.literals(first, indexes, count);
};

// Reads the row records of one image, top row first, one call per row. Codes are
// handed to a sink, in row order: sink(const RowCode&). A sink that also has
// literals(first, indexes, count) gets a literal group's single pixels in one call when
// none of its bytes is 255 and all of its pixels lie within the row's width (the
// decoders use that; the mirror, which needs every code, does not). The reader never
// reads outside the source except as zeros past its end, and the work per row is
// bounded by the bytes of the source it covers plus the row's width.
class RowReader {
public:
    RowReader(const FileChannel& file, int64_t firstRowPosition, int width);
    RowReader(std::span<const uint8_t> bytes, int64_t firstRowPosition, int width);

    int width() const { return width_; }
    // Position of the next row record.
    int64_t position() const { return bytes_.position(); }

    template <class Sink> RowRecord readRow(Sink&& sink);

private:
    template <class Sink>
    void finishPastEnd(RowRecord& record, int32_t consumed, int32_t owed, int32_t column, Sink& sink);

    BufferedBytes bytes_;
    int width_;
};

template <class Sink> RowRecord RowReader::readRow(Sink&& sink) {
    RowRecord record;
    record.lengthPosition = bytes_.position();
    record.rowLength = bytes_.be16();
    record.codeCount = int32_t{record.rowLength} - 2;
    record.codesPosition = bytes_.position();

    const int32_t codeCount = record.codeCount;
    const int32_t widthPlusOne = width_ + 1;
    // Code bytes of this row that the source holds; beyond them every byte is zero.
    const int64_t inSource = bytes_.sourceLength() - record.codesPosition + 1;
    const int32_t readable =
        static_cast<int32_t>(inSource < 0 ? 0 : (inSource < codeCount ? inSource : codeCount));

    int32_t column = 1;   // x
    int32_t owed = 0;     // P
    int32_t consumed = 0; // k
    RowCode code;
    while (consumed < codeCount) {
        if (consumed >= readable) {
            finishPastEnd(record, consumed, owed, column, sink);
            return record;
        }
        code.position = bytes_.position();
        code.offsetInRow = consumed;
        code.column = column;
        const uint8_t b = bytes_.next();
        ++consumed;
        int32_t count;
        if (owed == 0 && b >= 129 && b != 255 && b <= 128 + (codeCount - consumed)) {
            owed = b - 128;
            code.kind = CodeKind::GroupHeader;
            code.index = 0;
            code.length = 1;
            code.count = 0;
            sink(static_cast<const RowCode&>(code));
            if constexpr (TakesLiteralSpans<Sink>) {
                const uint8_t* indexes = consumed + owed <= readable ? bytes_.peek(owed) : nullptr;
                if (indexes && column + owed <= widthPlusOne && !HoldsByte255(indexes, owed)) {
                    code.kind = CodeKind::Single;
                    code.position = bytes_.position();
                    code.offsetInRow = consumed;
                    code.count = 1;
                    code.index = indexes[0];
                    sink.literals(static_cast<const RowCode&>(code), indexes, owed);
                    bytes_.skip(owed);
                    consumed += owed;
                    column += owed;
                    owed = 0;
                }
            }
            continue;
        }
        // An escape (255, n) and a run (n, c) differ only in which byte is the count; they
        // share one path so that mixed rows do not pay a mispredicted branch per code.
        const bool escape = b == 255;
        if (escape | ((owed == 0) & (column + b <= widthPlusOne))) {
            const uint8_t second = bytes_.next();
            ++consumed;
            code.kind = escape ? CodeKind::Escape : CodeKind::Run;
            code.length = 2;
            count = escape ? second : b;
            code.index = escape ? uint8_t{255} : second;
        } else {
            code.kind = CodeKind::Single;
            code.length = 1;
            code.index = b;
            count = 1;
        }
        owed -= owed > 0;
        count = column + count > widthPlusOne ? widthPlusOne - column : count;
        code.count = count;
        column += count;
        sink(static_cast<const RowCode&>(code));
    }
    record.spills = consumed > codeCount;
    record.nextRowPosition = bytes_.position();
    return record;
}

// Every remaining code byte is 0: while literal codes are owed each is a single pixel of
// index 0; after that each pair of zeros is a run of count 0. An odd byte out takes its
// partner from the next record.
template <class Sink>
void RowReader::finishPastEnd(RowRecord& record, int32_t consumed, int32_t owed, int32_t column, Sink& sink) {
    record.finishedPastEnd = true;
    const int32_t remaining = record.codeCount - consumed;
    const int32_t singles = owed < remaining ? owed : remaining;
    RowCode code;
    code.kind = CodeKind::Single;
    code.index = 0;
    code.length = 1;
    for (int32_t i = 0; i < singles && column <= width_; ++i) {
        code.position = bytes_.position() + i;
        code.offsetInRow = consumed + i;
        code.column = column;
        code.count = 1;
        ++column;
        sink(static_cast<const RowCode&>(code));
    }
    const int32_t runBytes = remaining - singles;
    record.spills = runBytes % 2 == 1;
    bytes_.skip(int64_t{remaining} + (record.spills ? 1 : 0));
    record.nextRowPosition = bytes_.position();
}

} // namespace dat
