/*
 * Finds the one colour that a greyscale or truecolour PNG marks as transparent, compares pixels
 * with it, and copies a PNG without the chunk that names it. FindPngColourKey walks the chunks of
 * an open file and WithoutTransparencyChunks those of a file in memory, both stepping from frame
 * to frame by the stored lengths. The key keeps its samples at the file's own depth, so the 8-bit
 * comparison scales them up while the 16-bit one takes them as they are.
 */
#include "bitmap/PngColourKey.h"

#include "archive/ByteReader.h"
#include "host/FileChannel.h"

#include <algorithm>
#include <string_view>

namespace dat {

namespace {

constexpr int64_t SignatureLength = 8;
constexpr int64_t ChunkFrame = 12; // length, type and CRC around a chunk's data

uint32_t Big32(std::string_view bytes, size_t at) {
    return ByteReader(bytes, static_cast<int64_t>(at)).be32();
}

} // namespace

bool PngColourKey::keys(uint32_t argb) const {
    // Qt spreads grey levels of fewer bits over 0..255 exactly.
    const uint32_t largest = (1u << bitDepth) - 1;
    // At 4 bits largest is 15, so sample 10 becomes 10 * 255 / 15 = 170. A sample above largest
    // becomes 256, which no 8-bit channel equals, so such a key matches no pixel.
    auto level = [&](uint16_t sample) { return sample > largest ? 256u : sample * 255u / largest; };
    return (argb >> 16 & 0xFF) == level(colour[0]) && (argb >> 8 & 0xFF) == level(colour[1]) &&
           (argb & 0xFF) == level(colour[2]);
}

bool PngColourKey::keys(const uint16_t* rgba) const {
    return rgba[0] == colour[0] && rgba[1] == colour[1] && rgba[2] == colour[2];
}

std::optional<PngColourKey> FindPngColourKey(const FileChannel& file, int bitDepth, uint8_t colourType) {
    if (colourType != 0 && colourType != 2)
        return std::nullopt;
    const int64_t fileLength = file.length();
    // Chunk by chunk to the image data; each step moves forward by at least a frame.
    for (int64_t at = SignatureLength; at + ChunkFrame <= fileLength;) {
        // FileChannel counts positions from 1 and at counts from 0, hence the + 1. The 8 bytes are
        // the chunk's length and type.
        const std::string head = file.read(at + 1, 8);
        const int64_t length = Big32(head, 0);
        const std::string_view type = std::string_view(head).substr(4);
        if (type == "IDAT" || type == "IEND")
            break;
        if (type == "tRNS") {
            const int64_t wanted = colourType == 0 ? 2 : 6;
            // A chunk too short for its samples, or cut off by the end of the file, counts as no
            // key; data beyond the wanted bytes is ignored.
            if (length < wanted || at + 8 + wanted > fileLength)
                return std::nullopt;
            const std::string data = file.read(at + 8 + 1, wanted);
            PngColourKey key;
            key.bitDepth = bitDepth;
            key.grey = colourType == 0;
            // Grey reads offset 0 three times, so keys can compare all three channels alike;
            // truecolour reads offsets 0, 2 and 4.
            for (size_t channel = 0; channel < 3; ++channel)
                key.colour[channel] =
                    ByteReader(data, key.grey ? 0 : 2 * static_cast<int64_t>(channel)).be16();
            return key;
        }
        at += ChunkFrame + length;
    }
    return std::nullopt;
}

std::string WithoutTransparencyChunks(const std::string& fileBytes) {
    std::string kept = fileBytes.substr(0, std::min<size_t>(fileBytes.size(), SignatureLength));
    size_t at = kept.size();
    while (at + ChunkFrame <= fileBytes.size()) {
        const size_t length = Big32(fileBytes, at);
        // The loop condition keeps the subtraction from wrapping below zero. A chunk that claims
        // more than is left ends with the file: in 100 bytes, length 50 at 60 exceeds the 28 left,
        // so end is 100.
        const size_t end =
            length > fileBytes.size() - at - ChunkFrame ? fileBytes.size() : at + ChunkFrame + length;
        if (std::string_view(fileBytes).substr(at + 4, 4) != "tRNS")
            kept.append(fileBytes, at, end - at);
        at = end;
    }
    // Fewer bytes than a frame may remain and are kept as they are; at never passes the size, so
    // append accepts it.
    kept.append(fileBytes, at, std::string::npos);
    return kept;
}

} // namespace dat
