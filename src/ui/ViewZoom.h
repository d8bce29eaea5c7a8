#pragma once

#include "archive/Format.h"

#include <array>
#include <cstdint>

namespace dat {

// The magnifications a view offers, smallest first: every image pixel is a square of
// that many screen pixels a side.
inline constexpr std::array<int, 10> ZoomSteps{1, 2, 3, 4, 6, 8, 12, 16, 24, MaxZoom};

// The step after (direction +1) or before (-1) zoom; zoom itself at either end. A zoom
// between two steps moves to the neighbour in that direction.
int NextZoomStep(int zoom, int direction);

// The largest step at which a width x height picture fits into a viewport of
// viewportWidth x viewportHeight (1 when even 1 does not fit).
int FitZoomStep(int width, int height, int viewportWidth, int viewportHeight);

// The largest step not above zoom whose zoomed picture stays within maxPixels (at least 1).
int BoundedZoomStep(int zoom, int width, int height, int64_t maxPixels);

// The scroll offset that keeps the picture point under a pointer at `pointer` (viewport
// pixels, from its left or top edge) under it when a cell goes from `before` to `after` pixels
// a side.
int ScrollKeepingPoint(int scroll, double pointer, double before, double after);

} // namespace dat
