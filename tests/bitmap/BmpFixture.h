#pragma once

#include "archive/Document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dat::test {

// The fields of a bitmap file that tests vary; the rest are those of a plain file.
struct BmpLayout {
    int32_t width = 2;
    int32_t height = 2; // negative: rows stored top row first
    uint16_t bitsPerPixel = 24;
    uint32_t compression = 0;
    uint32_t pixelOffset = 54;
    uint32_t infoLength = 40;
};

inline void PutLittleEndian(std::string& bytes, size_t offset, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// A bitmap file from pixels given top row first (width x |height| of them; with another
// bit depth the rows are still three bytes a pixel, which is enough to be refused).
inline std::string MakeBmp(const BmpLayout& layout, const std::vector<Rgb>& pixels) {
    const int64_t width = layout.width > 0 ? layout.width : 0;
    const int64_t height = layout.height < 0 ? -int64_t{layout.height} : layout.height;
    const int64_t stride = (width * 3 + 3) / 4 * 4;
    std::string bytes(layout.pixelOffset, '\0');
    if (bytes.size() < 54) {
        bytes.resize(54);
    }
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLittleEndian(bytes, 10, layout.pixelOffset, 4);
    PutLittleEndian(bytes, 14, layout.infoLength, 4);
    PutLittleEndian(bytes, 18, static_cast<uint32_t>(layout.width), 4);
    PutLittleEndian(bytes, 22, static_cast<uint32_t>(layout.height), 4);
    PutLittleEndian(bytes, 26, 1, 2);
    PutLittleEndian(bytes, 28, layout.bitsPerPixel, 2);
    PutLittleEndian(bytes, 30, layout.compression, 4);
    bytes.resize(layout.pixelOffset);
    for (int64_t fileRow = 0; fileRow < height; ++fileRow) {
        const int64_t y = layout.height < 0 ? fileRow : height - 1 - fileRow;
        std::string row(static_cast<size_t>(stride), '\0');
        for (int64_t x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y * width + x);
            const Rgb colour = at < pixels.size() ? pixels[at] : Rgb{0, 0, 0};
            row[static_cast<size_t>(3 * x)] = static_cast<char>(colour[2]);
            row[static_cast<size_t>(3 * x + 1)] = static_cast<char>(colour[1]);
            row[static_cast<size_t>(3 * x + 2)] = static_cast<char>(colour[0]);
        }
        bytes += row;
    }
    PutLittleEndian(bytes, 2, static_cast<uint32_t>(bytes.size()), 4);
    return bytes;
}

// Distinct, recognisable colours for a width x height picture, top row first.
inline std::vector<Rgb> PatternPixels(int width, int height) {
    std::vector<Rgb> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(Rgb{static_cast<uint8_t>(x * 7 + 1), static_cast<uint8_t>(y * 11 + 2),
                                 static_cast<uint8_t>(x * 3 + y * 5)});
        }
    }
    return pixels;
}

} // namespace dat::test
