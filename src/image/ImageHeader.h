#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace dat {

class FileChannel;

// The 26 bytes that open an "RLEi" chunk: tag, size, name, palette, four flags, width,
// height and the extra field, all big-endian.
struct ImageHeader {
    std::string tag;     // 4 raw characters, "RLEi" in a sound chunk
    uint32_t size = 0;   // bytes of the chunk after the size field
    std::string name;    // 4 raw characters
    std::string palette; // 4 raw characters: the name part of a "CPal" entry
    std::array<uint8_t, 4> flags{};
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t extra = 0;
};

// Parses a header from its 26 bytes.
ImageHeader ParseImageHeader(std::span<const uint8_t, 26> bytes);
// Reads the header of the chunk whose tag is at the 0-based file offset; bytes past the
// end of the file read as zeros.
ImageHeader ReadImageHeader(const FileChannel& archive, int64_t offset);

// A chunk's header as read once, with the archive's length at that moment: a batch reads
// them once a picture and hands them to its checks and its decode.
struct ImageHeaderAt {
    int32_t offset = 0; // of the tag, 0-based
    ImageHeader header;
    int64_t archiveLength = 0;
};
ImageHeaderAt ReadImageHeaderAt(const FileChannel& archive, int32_t offset);

// "000004D2( 1234)": the field's bytes as uppercase hex (two digits a byte), then the
// value as a number text in parentheses.
std::string NumberFormText(uint32_t value, int byteCount);

// The texts of the header row's boxes, in that order: tag, size, name, palette,
// flag 1..4, width, height. Tag, name and palette are their raw characters.
std::array<std::string, 10> HeaderBoxTexts(const ImageHeader& header);

} // namespace dat
