#pragma once

#include "ImageHeader.h"
#include "archive/Document.h"

#include <optional>
#include <string>
#include <string_view>

namespace dat {

class FileChannel;

// Whether the chunk of an image entry can stand for the picture its header claims, judged
// from the header and the chunk's length before any row is read, so that a batch (every
// picture exported, tiled or stored) passes over a picture whose size only its header
// gives. The reason, naming the picture by shownName, or nothing when it can be drawn
// from its own bytes. A picture without pixels is left to its caller.
std::optional<std::string> UncoveredPictureReason(const Document& doc, const FileChannel& archive, int entry,
                                                  std::string_view shownName);
// The same from the header of the entry's chunk (row), read already.
std::optional<std::string> UncoveredPictureReason(const IndexRow& row, const ImageHeaderAt& chunk,
                                                  std::string_view shownName);

// Pixels one byte of a chunk's rows may stand for. A two-byte code sets 255 pixels at
// most (an escape run), so rows that reach every pixel take at least one byte for every
// 127.5 pixels; four times that leaves room for rows that stop short, as the reader allows
// (a blank row of up to 1024 pixels may be an empty record), while no chunk is drawn as
// more than 512 pixels a byte.
inline constexpr int64_t PixelsPerRowByte = 512;

} // namespace dat
