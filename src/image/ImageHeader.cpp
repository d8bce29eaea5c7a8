#include "ImageHeader.h"

#include "archive/Format.h"
#include "host/FileChannel.h"
#include "host/NumberText.h"

namespace dat {

namespace {

uint32_t bigEndian(const uint8_t* bytes, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

std::string rawText(const uint8_t* bytes, int count) {
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
}

} // namespace

ImageHeader ParseImageHeader(std::span<const uint8_t, 26> bytes) {
    const uint8_t* at = bytes.data();
    ImageHeader header;
    header.tag = rawText(at, 4);
    header.size = bigEndian(at + 4, 4);
    header.name = rawText(at + 8, 4);
    header.palette = rawText(at + 12, 4);
    for (int i = 0; i < 4; ++i)
        header.flags[static_cast<size_t>(i)] = at[16 + i];
    header.width = static_cast<uint16_t>(bigEndian(at + 20, 2));
    header.height = static_cast<uint16_t>(bigEndian(at + 22, 2));
    header.extra = static_cast<uint16_t>(bigEndian(at + 24, 2));
    return header;
}

ImageHeader ReadImageHeader(const FileChannel& archive, int64_t offset) {
    static_assert(ImageHeaderLength == 26);
    std::array<uint8_t, ImageHeaderLength> bytes{};
    archive.readInto(offset + 1, bytes);
    return ParseImageHeader(bytes);
}

std::string NumberFormText(uint32_t value, int byteCount) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = (byteCount - 1) * 8; shift >= 0; shift -= 8) {
        const uint32_t byte = value >> shift & 0xFF;
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text + "(" + NumberText(value) + ")";
}

std::array<std::string, 10> HeaderBoxTexts(const ImageHeader& header) {
    return {header.tag,
            NumberFormText(header.size, 4),
            header.name,
            header.palette,
            NumberFormText(header.flags[0], 1),
            NumberFormText(header.flags[1], 1),
            NumberFormText(header.flags[2], 1),
            NumberFormText(header.flags[3], 1),
            NumberFormText(header.width, 2),
            NumberFormText(header.height, 2)};
}

} // namespace dat
