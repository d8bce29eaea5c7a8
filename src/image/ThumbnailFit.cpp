/*
 * Computes thumbnail sizes and the picture cell behind each thumbnail pixel.
 */
#include "image/ThumbnailFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dat {

ThumbnailSize FitWithin(int width, int height, int side) {
    if (width <= 0 || height <= 0 || side <= 0)
        return {};
    if (width <= side && height <= side) {
        const int factor = std::max(1, std::min(side / width, side / height));
        return {width * factor, height * factor};
    }
    // The clamp keeps thin pictures visible: 100 x 1 within 32 gives a height of 0.32, raised to
    // 1.
    const double scale = std::min(double(side) / width, double(side) / height);
    return {std::clamp(static_cast<int>(std::lround(width * scale)), 1, side),
            std::clamp(static_cast<int>(std::lround(height * scale)), 1, side)};
}

int ThumbnailSourceCell(int at, int fitted, int whole) {
    // Doubling keeps the half-pixel centre in integers: pixel 0 of 2 over 10 cells gives 10 / 4 =
    // 2.
    return static_cast<int>((int64_t{at} * 2 + 1) * whole / (int64_t{fitted} * 2));
}

} // namespace dat
