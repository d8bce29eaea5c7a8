#include "bitmap/BitmapRowEncoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dat {

namespace {

constexpr size_t MaxRowPixels = 32767;
constexpr size_t EndWords = (MaxRowPixels + 63) / 64;

// Bit x of ends: pixel x is the last of its stretch of equal indexes (it differs from
// the next one, or ends the row).
void FindRunEnds(const uint8_t* row, size_t count, uint64_t* ends) {
    const size_t words = (count + 63) / 64;
    for (size_t w = 0; w < words; ++w) {
        const size_t base = 64 * w;
        uint64_t bits = 0;
        size_t x = base;
#if defined(__SSE2__)
        // Sixteen pixels at a time while each can be compared with the one after it.
        for (; x + 17 <= count && x < base + 64; x += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 1));
            const auto equal = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next)));
            bits |= uint64_t{~equal & 0xFFFFu} << (x - base);
        }
#endif
        for (; x < count && x < base + 64; ++x) {
            if (x + 1 == count || row[x] != row[x + 1]) {
                bits |= uint64_t{1} << (x - base);
            }
        }
        ends[w] = bits;
    }
}

// Writes the codes of the stretches of equal indexes, one stretch at a time.
class CodeWriter {
public:
    explicit CodeWriter(uint8_t* out) : out_(out) {}

    void stretch(uint8_t index, size_t length) {
        if (index == 255) {
            group_ = nullptr;
            for (; length > 0;) {
                const size_t part = std::min<size_t>(length, BitmapRowMaxRun);
                *out_++ = 255;
                *out_++ = static_cast<uint8_t>(part);
                length -= part;
            }
            return;
        }
        if (length >= 2) {
            group_ = nullptr;
            for (; length > static_cast<size_t>(BitmapRowMaxRun); length -= BitmapRowMaxRun) {
                *out_++ = static_cast<uint8_t>(BitmapRowMaxRun);
                *out_++ = index;
            }
            if (length >= 2) {
                *out_++ = static_cast<uint8_t>(length);
                *out_++ = index;
                return;
            }
            // What is left of a cut run is a single pixel, which opens a group.
        }
        if (group_ == nullptr || *group_ == 128 + BitmapRowMaxGroup) {
            group_ = out_++;
            *group_ = 128;
        }
        ++*group_;
        *out_++ = index;
    }

    uint8_t* end() const { return out_; }

private:
    uint8_t* out_;
    uint8_t* group_ = nullptr; // the count byte of the open literal group
};

} // namespace

size_t EncodeBitmapRowInto(std::span<const uint8_t> row, uint8_t* record) {
    const size_t count = row.size();
    uint64_t rowEnds[EndWords];        // FindRunEnds sets every word the row reaches
    std::vector<uint64_t> longRowEnds; // rows too wide for a record still encode
    uint64_t* ends = rowEnds;
    if (count > MaxRowPixels) {
        longRowEnds.resize((count + 63) / 64);
        ends = longRowEnds.data();
    }
    FindRunEnds(row.data(), count, ends);
    CodeWriter writer(record + 2);
    size_t start = 0;
    for (size_t w = 0; w * 64 < count; ++w) {
        // NOLINTNEXTLINE(clang-analyzer-core.uninitialized.Assign): set for every word the row reaches
        for (uint64_t bits = ends[w]; bits != 0; bits &= bits - 1) {
            const size_t last = 64 * w + static_cast<size_t>(std::countr_zero(bits));
            writer.stretch(row[start], last + 1 - start);
            start = last + 1;
        }
    }
    const auto length = static_cast<size_t>(writer.end() - record);
    record[0] = static_cast<uint8_t>((length >> 8) & 0xFF);
    record[1] = static_cast<uint8_t>(length & 0xFF);
    return length;
}

std::string EncodeBitmapRow(std::span<const uint8_t> row) {
    std::vector<uint8_t> scratch(BitmapRowRecordRoom(row.size()));
    const size_t length = EncodeBitmapRowInto(row, scratch.data());
    return std::string(reinterpret_cast<const char*>(scratch.data()), length);
}

} // namespace dat
