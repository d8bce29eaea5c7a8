#pragma once

#include <cstdint>
#include <string_view>

namespace dat {

// Chunk tags and the limits that the document tables' widths impose. Every limit of
// the program lives here.
inline constexpr std::string_view IndexTag = "Indx";
inline constexpr std::string_view VersionTag = "Vers";
inline constexpr std::string_view PaletteTag = "CPal";
inline constexpr std::string_view ImageTag = "RLEi";

inline constexpr int EntryNameLength = 8;
inline constexpr int IndexHeaderLength = 10;    // tag, size field, entry count
inline constexpr int IndexEntryLength = 16;     // name, offset, length
inline constexpr int ImageHeaderLength = 26;    // tag, size, name, palette, 4 flags, width, height, extra
inline constexpr int PaletteColoursOffset = 22; // first colour record, from the chunk's tag
inline constexpr int ColourRecordLength = 8;
inline constexpr int PaletteChunkMinimumLength = PaletteColoursOffset + 256 * ColourRecordLength;
inline constexpr int PaletteFieldOffset = 12; // in an image chunk, 0-based from its tag

inline constexpr int MaxEntryCount = 32767;
inline constexpr int64_t MaxOffsetOrLength = (int64_t{1} << 31) - 1;
inline constexpr int MaxImageSide = 32767;
// Largest zoomed picture (width x height in screen pixels) a view may hold; an image
// beyond it is refused with a message instead of allocated. 8192 x 8192 is a
// 2048 x 2048 image at zoom 4.
inline constexpr int64_t MaxSurfacePixels = int64_t{8192} * 8192;
// Most pixels the new pictures of one batch of transforms hold together: each is kept
// until the one rewrite that writes them all.
inline constexpr int64_t MaxBatchPixels = 4 * MaxSurfacePixels;
// Largest magnification a view draws at and a picture is exported at (within MaxSurfacePixels).
inline constexpr int MaxZoom = 32;

} // namespace dat
