#include "bitmap/BitmapRowEncoder.h"

#include <algorithm>

namespace dat {

std::string EncodeBitmapRow(std::span<const uint8_t> row) {
    // The longest record: every pixel an escape run of its own (two bytes each).
    std::string record(2 * row.size() + 2, '\0');
    auto* out = reinterpret_cast<uint8_t*>(record.data()) + 2;
    const uint8_t* pixel = row.data();
    const uint8_t* const end = pixel + row.size();
    // Length of the run at p: equal indexes, at most BitmapRowMaxRun.
    const auto runLength = [end](const uint8_t* p) {
        const uint8_t* const limit = std::min(end, p + BitmapRowMaxRun);
        const uint8_t* q = p + 1;
        while (q < limit && *q == *p) {
            ++q;
        }
        return static_cast<size_t>(q - p);
    };
    while (pixel < end) {
        const uint8_t index = *pixel;
        const size_t run = runLength(pixel);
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
            size_t members = 0;
            do {
                *out++ = *pixel++;
                ++members;
            } while (pixel < end && members < BitmapRowMaxGroup && *pixel != 255 &&
                     (pixel + 1 == end || pixel[1] != *pixel));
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
