#pragma once

#include "archive/Document.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dat {

// Palette files other editors read and write.
enum class PaletteFileFormat {
    Gimp, // ".gpl": "GIMP Palette", then one "R G B name" line a colour
    Jasc, // ".pal": "JASC-PAL", "0100", the count, then one "R G B" line a colour
    Act,  // ".act": 256 x red, green, blue (768 bytes), or 772 with a colour count at 768
};

// The format a file name's ending asks for (case ignored), or nothing.
std::optional<PaletteFileFormat> PaletteFileFormatOf(const std::filesystem::path& path);

// No palette file of any of the formats is longer than this; longer files are refused
// before they are read.
inline constexpr int64_t MaxPaletteFileLength = int64_t{1} << 20;

// The bytes of the palette file at path: an ordinary file of at most MaxPaletteFileLength
// bytes. Throws DatError naming the file otherwise, or when it cannot be read.
std::string ReadPaletteFileBytes(const std::filesystem::path& path);

// The file for the 256 colours of palette; name goes into a GIMP palette's "Name:" line
// (characters that would break the line become '?').
std::string WritePaletteFile(PaletteFileFormat format, const Palette& palette, std::string_view name);

// The colours a palette file holds, 1 to 256 of them in order. Throws DatError naming
// fileName and, for the text formats, the line for a file that is not of the format, holds
// no colours or more than 256, or a value outside 0 to 255.
std::vector<Rgb> ParsePaletteFile(PaletteFileFormat format, std::string_view bytes,
                                  std::string_view fileName);

} // namespace dat
