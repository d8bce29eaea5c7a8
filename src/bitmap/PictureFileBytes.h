#pragma once

#include "host/FileChannel.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace dat {

// The largest picture file read: a picture at the size limit, 4 bytes a pixel, and room
// for headers and colour tables.
inline constexpr int64_t MaxPictureFileBytes = int64_t{8192} * 8192 * 4 + (int64_t{1} << 20);

// The bytes of a picture file as far as the picture reaches: a BMP up to the end of its
// pixel data as its headers give it, a PNG up to its IEND chunk, any other file whole.
// Bytes padded on after the picture are never read, so memory follows what the picture
// needs, not the file's length. Throws DatError naming the file when it is missing, not
// an ordinary file (a FIFO or a device is never opened, so nothing blocks), cannot be
// read, or holds more than MaxPictureFileBytes of picture.
std::string ReadPictureFileBytes(const std::filesystem::path& path);

// Opens the ordinary file at path for reading. A missing file ("no such file") or one that
// is no ordinary file ("not a regular file": a FIFO, a device, a folder) is refused with a
// DatError naming it, before anything is opened that could block.
FileChannel OpenOrdinaryFile(const std::filesystem::path& path);

// The whole of the ordinary file at path, opened as OpenOrdinaryFile opens it. A file longer
// than maxBytes is refused before it is read ("longer than " + kind + " can be": kind is
// "a palette file", "a manifest").
std::string ReadOrdinaryFile(const std::filesystem::path& path, int64_t maxBytes, std::string_view kind);

} // namespace dat
