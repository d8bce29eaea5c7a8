#pragma once

#include "archive/Document.h"

#include <QImage>

#include <optional>
#include <span>

namespace dat {

// Pictures larger than this many pixels get no thumbnail: decoding one would hold its whole
// grid in memory for a 48-pixel picture.
inline constexpr int64_t MaxThumbnailPixels = int64_t{4096} * 4096;

// The "RLEi" chunk held in memory (from its tag) as a side x side picture, the whole
// picture fitted and centred in it on a transparent ground, drawn with colours; the
// transparent index, when given, as a checkerboard. Pixels no code reaches show the
// view's background. A null image for a picture without pixels or larger than
// MaxThumbnailPixels. Plain work on bytes: it runs on any thread.
QImage RenderThumbnail(std::span<const uint8_t> chunk, const Palette& colours,
                       std::optional<int> transparentIndex, int side);

} // namespace dat
