#pragma once

#include "archive/Document.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dat::test {

// PNG files of every kind, written here byte by byte so that the colour type and bit
// depth are exactly the ones asked for (Qt's writer picks its own).
enum PngColourType : uint8_t { PngGrey = 0, PngRgb = 2, PngPalette = 3, PngGreyAlpha = 4, PngRgba = 6 };

inline uint32_t PngCrc(const std::string& bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> values{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            values[n] = c;
        }
        return values;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (char byte : bytes)
        crc = table[(crc ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

inline std::string PngBig32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

inline std::string PngChunk(const std::string& type, const std::string& data) {
    return PngBig32(static_cast<uint32_t>(data.size())) + type + data + PngBig32(PngCrc(type + data));
}

// samples: the channel values of every pixel, top row first (grey; r g b; one index;
// grey alpha; r g b alpha), each below 2^bitDepth. plte and trns are the palette and
// transparency chunks' contents, left out when empty.
inline std::string PngFile(int width, int height, int bitDepth, PngColourType type,
                           const std::vector<uint16_t>& samples, const std::vector<Rgb>& plte = {},
                           const std::string& trns = "") {
    const int channels = type == PngRgb ? 3 : type == PngGreyAlpha ? 2 : type == PngRgba ? 4 : 1;
    const size_t rowBits = static_cast<size_t>(width) * static_cast<size_t>(channels * bitDepth);
    std::string raw;
    size_t next = 0;
    for (int y = 0; y < height; ++y) {
        std::string row((rowBits + 7) / 8, '\0');
        for (size_t bit = 0; bit < rowBits; bit += static_cast<size_t>(bitDepth)) {
            const uint16_t value = samples.at(next++);
            if (bitDepth == 16) {
                row[bit / 8] = static_cast<char>(value >> 8);
                row[bit / 8 + 1] = static_cast<char>(value & 0xFF);
            } else {
                row[bit / 8] = static_cast<char>(static_cast<uint8_t>(row[bit / 8]) |
                                                 value << (8 - bitDepth - static_cast<int>(bit % 8)));
            }
        }
        raw += '\0' + row; // filter type 0
    }
    const QByteArray packed = qCompress(QByteArray(raw.data(), static_cast<qsizetype>(raw.size())));
    const std::string zlib = packed.toStdString().substr(4); // without Qt's length in front
    std::string header = PngBig32(static_cast<uint32_t>(width)) + PngBig32(static_cast<uint32_t>(height));
    header += {static_cast<char>(bitDepth), static_cast<char>(type), 0, 0, 0};
    std::string file = "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header);
    if (!plte.empty()) {
        std::string colours;
        for (const Rgb& colour : plte)
            colours +=
                {static_cast<char>(colour[0]), static_cast<char>(colour[1]), static_cast<char>(colour[2])};
        file += PngChunk("PLTE", colours);
    }
    if (!trns.empty())
        file += PngChunk("tRNS", trns);
    return file + PngChunk("IDAT", zlib) + PngChunk("IEND", "");
}

} // namespace dat::test
