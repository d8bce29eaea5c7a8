/*
 * Builds a complete 24-bit bitmap in one string, headers first and then the rows from the bottom
 * up, and passes it to an atomic file write. Encoding finishes before the disk is touched, so a
 * picture refused for its size or stride leaves an earlier file as it was.
 */
#include "bitmap/BitmapWriter.h"

#include "archive/Format.h"
#include "host/DatError.h"
#include "host/FileChannel.h"
#include "host/OutputFiles.h"

#include <system_error>

namespace dat {

namespace {

void PutU16(std::string& bytes, size_t offset, uint32_t value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& bytes, size_t offset, uint32_t value) {
    PutU16(bytes, offset, value & 0xFFFF);
    PutU16(bytes, offset + 2, value >> 16);
}

constexpr uint32_t PixelsPerMetre = 2835; // 72 dots per inch

} // namespace

std::string EncodeBitmap24File(int width, int height, const uint32_t* argbPixels, int64_t strideInPixels) {
    if (width <= 0 || height <= 0 || int64_t{width} * height > MaxSurfacePixels || strideInPixels < width) {
        throw DatError("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels cannot be stored as a bitmap");
    }
    // Rounds the row's bytes up to a multiple of 4: 5 pixels take 15 bytes, and (15 + 3) / 4 * 4
    // gives 16.
    const int64_t rowStride = (int64_t{width} * 3 + 3) / 4 * 4;
    const int64_t imageSize = rowStride * height;
    const int64_t fileSize = 54 + imageSize;
    // The zero fill matters: header fields not set below, such as the compression at 30, and the
    // padding after each row keep these zeros.
    std::string bytes(static_cast<size_t>(fileSize), '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutU32(bytes, 2, static_cast<uint32_t>(fileSize));
    PutU32(bytes, 10, 54);
    PutU32(bytes, 14, 40);
    PutU32(bytes, 18, static_cast<uint32_t>(width));
    PutU32(bytes, 22, static_cast<uint32_t>(height)); // positive: bottom row first
    PutU16(bytes, 26, 1);
    PutU16(bytes, 28, 24);
    PutU32(bytes, 34, static_cast<uint32_t>(imageSize));
    PutU32(bytes, 38, PixelsPerMetre);
    PutU32(bytes, 42, PixelsPerMetre);
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        // File row 0 takes the last source row. Only width pixels of it are read, so whatever
        // fills the rest of the stride is ignored.
        const uint32_t* source = argbPixels + (height - 1 - fileRow) * strideInPixels;
        char* target = bytes.data() + 54 + rowStride * fileRow;
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = source[x];
            *target++ = static_cast<char>(pixel & 0xFF);
            *target++ = static_cast<char>((pixel >> 8) & 0xFF);
            *target++ = static_cast<char>((pixel >> 16) & 0xFF);
        }
    }
    return bytes;
}

void WriteBitmap24(const std::filesystem::path& path, int width, int height, const uint32_t* argbPixels,
                   int64_t strideInPixels, const KeptFile& kept) {
    // Stays outside the try, so a refused size is reported in its own words and not as a failed
    // write.
    const std::string bytes = EncodeBitmap24File(width, height, argbPixels, strideInPixels);
    try {
        WriteFileAtomically(path, bytes, kept);
    } catch (const DatError& error) {
        throw DatError(path.filename().string() + ": the bitmap could not be written (" + error.what() + ")");
    }
}

} // namespace dat
