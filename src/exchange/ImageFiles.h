#pragma once

#include "archive/Document.h"
#include "archive/PixelGrid.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dat {

// Picture files written with the program's picture library (bitmap/PictureLibrary.h)
// where the core writes none itself. Everything works on bytes in memory;
// host/OutputFiles puts them on disk. Reading is bitmap/PictureFile's.

enum class PictureFormat { Bmp, Png };

// The format a file name's extension asks for (".bmp" or ".png", case ignored).
std::optional<PictureFormat> PictureFormatOf(const std::filesystem::path& path);
std::string_view ExtensionOf(PictureFormat format); // ".bmp" or ".png"

// A true-colour picture from 0xAARRGGBB pixels (alpha ignored, rows packed): BMP as a
// 24-bit file, PNG as RGB.
std::string EncodeColourPicture(PictureFormat format, int width, int height,
                                const std::vector<uint32_t>& argb);

// An 8-bit indexed picture: pixel values are the indexes (rows packed), the colour
// table is the 256 colours of palette.
std::string EncodeIndexedPicture(PictureFormat format, int width, int height,
                                 const std::vector<uint8_t>& indexes, const Palette& palette);

// The grid's indexes zoomed zoom times (each cell a zoom x zoom square) as an 8-bit
// indexed picture with palette's colours; cells no code reached hold index 0 in the grid.
std::string EncodeIndexedGrid(PictureFormat format, const PixelGrid& pixels, const Palette& palette,
                              int zoom);

} // namespace dat
