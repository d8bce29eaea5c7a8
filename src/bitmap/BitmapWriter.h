#pragma once

#include "host/KeptFile.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace dat {

// Writes a 24-bit Windows bitmap (54-byte header, bottom-up rows padded to 4 bytes)
// from 0xAARRGGBB pixels (alpha ignored), top row first; row y starts at
// argbPixels + y * strideInPixels (for a QImage of Format_RGB32: bytesPerLine() / 4).
// The file is written beside its final path, flushed and renamed over it, so an
// earlier file is replaced whole or not at all. Throws DatError naming the file
// when the write fails, or when path is the kept file.
void WriteBitmap24(const std::filesystem::path& path, int width, int height, const uint32_t* argbPixels,
                   int64_t strideInPixels, const KeptFile& kept = {});

// The complete bytes of such a file, for writers that keep the file in memory.
std::string EncodeBitmap24File(int width, int height, const uint32_t* argbPixels, int64_t strideInPixels);

} // namespace dat
