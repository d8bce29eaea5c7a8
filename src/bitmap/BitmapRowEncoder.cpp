#include "bitmap/BitmapRowEncoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dat {

namespace {

// How many pixels from p on may join a literal group: each one differs from the pixel
// after it and is not 255 (at most limit, and never the row's last pixel, which the
// caller takes itself).
size_t SinglePixels(const uint8_t* p, const uint8_t* end, size_t limit) {
    size_t count = 0;
#if defined(__SSE2__)
    // Sixteen at a time while p + count + 16 pixels can be compared with their followers.
    const __m128i top = _mm_set1_epi8(-1);
    while (count < limit && p + count + 17 <= end) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + count));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + count + 1));
        const __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(here, next), _mm_cmpeq_epi8(here, top));
        const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(stop));
        if (mask != 0) {
            return std::min(limit, count + static_cast<size_t>(std::countr_zero(mask)));
        }
        count += 16;
    }
#endif
    while (count < limit && p + count + 1 < end && p[count] != 255 && p[count + 1] != p[count]) {
        ++count;
    }
    return std::min(count, limit);
}

// Length of the run at p: equal indexes, at most BitmapRowMaxRun.
size_t RunLength(const uint8_t* p, const uint8_t* end) {
    const size_t limit = std::min(static_cast<size_t>(end - p), static_cast<size_t>(BitmapRowMaxRun));
    size_t length = 1;
#if defined(__SSE2__)
    const __m128i value = _mm_set1_epi8(static_cast<char>(*p));
    while (length + 16 <= limit) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + length));
        const auto differ = static_cast<uint32_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(block, value)) & 0xFFFF);
        if (differ != 0) {
            return length + static_cast<size_t>(std::countr_zero(differ));
        }
        length += 16;
    }
#endif
    while (length < limit && p[length] == *p) {
        ++length;
    }
    return length;
}

} // namespace

std::string EncodeBitmapRow(std::span<const uint8_t> row) {
    // The longest record: every pixel an escape run of its own (two bytes each).
    std::string record(2 * row.size() + 2, '\0');
    auto* out = reinterpret_cast<uint8_t*>(record.data()) + 2;
    const uint8_t* pixel = row.data();
    const uint8_t* const end = pixel + row.size();
    while (pixel < end) {
        const uint8_t index = *pixel;
        const size_t run = RunLength(pixel, end);
        if (index == 255) {
            *out++ = 255;
            *out++ = static_cast<uint8_t>(run);
            pixel += run;
        } else if (run >= 2) {
            *out++ = static_cast<uint8_t>(run);
            *out++ = index;
            pixel += run;
        } else {
            // A literal group takes in every directly following single pixel other than
            // 255: a pixel is single when the next one differs (a run was cut before it).
            uint8_t* const header = out++;
            size_t members = 1 + SinglePixels(pixel + 1, end, BitmapRowMaxGroup - 1);
            // The row's last pixel is single too when it is not 255.
            if (members < BitmapRowMaxGroup && pixel + members + 1 == end && pixel[members] != 255 &&
                pixel[members] != pixel[members - 1]) {
                ++members;
            }
            std::memcpy(out, pixel, members);
            out += members;
            pixel += members;
            *header = static_cast<uint8_t>(128 + members);
        }
    }
    const size_t length = static_cast<size_t>(out - reinterpret_cast<uint8_t*>(record.data()));
    record.resize(length);
    record[0] = static_cast<char>((length >> 8) & 0xFF);
    record[1] = static_cast<char>(length & 0xFF);
    return record;
}

} // namespace dat
