/*
 * Packs a block of palette indexes and its palette into one byte string, and reads it back. The
 * layout is the signature, width and height as 16-bit little-endian numbers, 256 three-byte
 * colours, then the indexes row by row without padding. The decoder returns nothing for bytes that
 * break this layout or exceed the image limits.
 */
#include "image/CopiedCells.h"

#include "archive/Format.h"

#include <algorithm>
#include <cstdint>

namespace dat {

namespace {

constexpr std::string_view Signature = "DATCELLS";
constexpr size_t SizeBytes = 4;
constexpr size_t PaletteBytes = 256 * 3;
// 8 + 4 + 768 = 780 bytes, which is also where the indexes start.
constexpr size_t HeadBytes = Signature.size() + SizeBytes + PaletteBytes;

// Keeps the low 16 bits only, so a side above 65535 would not read back.
void PutLittle16(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The casts stop bytes from 0x80 up being sign-extended where char is signed; the caller ensures
// at + 1 is in range.
int Little16(std::string_view bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
}

} // namespace

std::string EncodeCopiedCells(const PixelGrid& cells, const Palette& palette) {
    std::string out(Signature);
    PutLittle16(out, cells.width());
    PutLittle16(out, cells.height());
    for (const Rgb& colour : palette)
        for (const uint8_t component : colour)
            out.push_back(static_cast<char>(component));
    out.reserve(out.size() + static_cast<size_t>(cells.width()) * static_cast<size_t>(cells.height()));
    for (int y = 1; y <= cells.height(); ++y)
        out.append(reinterpret_cast<const char*>(cells.row(y)), static_cast<size_t>(cells.width()));
    return out;
}

std::optional<CopiedCells> DecodeCopiedCells(std::string_view bytes) {
    // The length test comes first, so the reads at fixed offsets below stay in bounds.
    if (bytes.size() < HeadBytes || bytes.substr(0, Signature.size()) != Signature)
        return std::nullopt;
    const int width = Little16(bytes, Signature.size());
    const int height = Little16(bytes, Signature.size() + 2);
    if (width == 0 || height == 0 || width > MaxImageSide || height > MaxImageSide ||
        int64_t{width} * height > MaxSurfacePixels)
        return std::nullopt;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The length must match exactly, so extra trailing bytes are refused too: 3 x 2 cells take 786
    // bytes.
    if (bytes.size() != HeadBytes + count)
        return std::nullopt; // checked before anything of that size is made
    CopiedCells copied;
    const std::string_view colours = bytes.substr(Signature.size() + SizeBytes, PaletteBytes);
    for (size_t c = 0; c < copied.palette.size(); ++c)
        for (size_t component = 0; component < 3; ++component)
            copied.palette[c][component] = static_cast<uint8_t>(colours[3 * c + component]);
    const std::string_view indexes = bytes.substr(HeadBytes);
    copied.cells = PixelGrid(width, height, 0, std::vector<uint8_t>(indexes.begin(), indexes.end()));
    copied.cells.markDecoded();
    return copied;
}

} // namespace dat
