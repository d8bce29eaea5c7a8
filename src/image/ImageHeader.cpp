/*
 * Parses the fixed header of an image chunk and formats its fields as texts. The file readers
 * fetch the raw bytes and leave their meaning to ParseImageHeader, so chunks from a file and from
 * memory are read alike.
 */
#include "ImageHeader.h"
#include "archive/ByteReader.h"

#include "archive/Format.h"
#include "host/FileChannel.h"
#include "host/NumberText.h"

namespace dat {

ImageHeader ParseImageHeader(std::span<const uint8_t, 26> bytes) {
    // The reader moves on with each call, so the order of the reads is the layout: five groups of
    // 4 bytes, then three of 2, 26 in all.
    ByteReader reader(bytes);
    ImageHeader header;
    header.tag = reader.text(4);
    header.size = reader.be32();
    header.name = reader.text(4);
    header.palette = reader.text(4);
    for (uint8_t& flag : header.flags)
        flag = reader.u8();
    header.width = reader.be16();
    header.height = reader.be16();
    header.extra = reader.be16();
    return header;
}

ImageHeader ReadImageHeader(const FileChannel& archive, int64_t offset) {
    static_assert(ImageHeaderLength == 26);
    std::array<uint8_t, ImageHeaderLength> bytes{};
    // readInto counts positions from 1, the offset from 0.
    archive.readInto(offset + 1, bytes);
    return ParseImageHeader(bytes);
}

ImageHeaderAt ReadImageHeaderAt(const FileChannel& archive, int32_t offset) {
    return {offset, ReadImageHeader(archive, offset), archive.length()};
}

std::string NumberFormText(uint32_t value, int byteCount) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    // Goes from the highest byte down: 1234 with a byteCount of 2 uses shifts 8 and 0 and gives
    // 04D2. byteCount may be at most 4, as a larger shift is undefined for 32 bits.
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
