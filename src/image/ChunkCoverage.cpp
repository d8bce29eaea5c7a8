#include "ChunkCoverage.h"

#include "ImageHeader.h"
#include "archive/Format.h"
#include "host/FileChannel.h"

#include <algorithm>

namespace dat {

std::optional<std::string> UncoveredPictureReason(const Document& doc, const FileChannel& archive, int entry,
                                                  std::string_view shownName) {
    const IndexRow& row = doc.IndexTable.at(static_cast<size_t>(entry));
    return UncoveredPictureReason(row, ReadImageHeaderAt(archive, row.offset), shownName);
}

std::optional<std::string> UncoveredPictureReason(const IndexRow& row, const ImageHeaderAt& chunk,
                                                  std::string_view shownName) {
    const ImageHeader& header = chunk.header;
    const int64_t width = header.width;
    const int64_t height = header.height;
    if (width == 0 || height == 0)
        return std::nullopt;
    const std::string name(shownName);
    // The bytes after the header, to the end of the chunk as the index gives its length,
    // within the file: the rows a sound picture reads lie there.
    const int64_t chunkEnd = std::min(int64_t{row.offset} + row.length, chunk.archiveLength);
    const int64_t rowBytes = std::max<int64_t>(chunkEnd - row.offset - ImageHeaderLength, 0);
    // Every row record takes two bytes at least: a picture claiming more rows than that
    // would be drawn from bytes that are not its own.
    if (rowBytes < 2 * height)
        return name + " claims " + std::to_string(height) + " rows, but its chunk holds the bytes of " +
               std::to_string(rowBytes / 2) + " at most";
    // Rows may stop short of the width (the pixels after them stay unset), so the rows
    // present do not show a fault by themselves; a picture far larger than its bytes can
    // cover does, and drawing it would turn a few bytes into a picture of the claimed size.
    // Rows within the chunk that reach every pixel always pass, whatever their codes.
    if (width * height > PixelsPerRowByte * rowBytes)
        return name + " claims " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels, far more than the " + std::to_string(rowBytes) + " bytes of its rows can cover";
    return std::nullopt;
}

} // namespace dat
