/*
 * Picks magnifications from the rising list ZoomSteps and works out the scroll offset after a
 * change of zoom.
 */
#include "ui/ViewZoom.h"

#include <cmath>

namespace dat {

int NextZoomStep(int zoom, int direction) {
    // From 5, which is no step, up gives 6 and down gives 4.
    if (direction > 0) {
        for (int step : ZoomSteps)
            if (step > zoom)
                return step;
        return zoom < ZoomSteps.back() ? ZoomSteps.back() : zoom;
    }
    for (auto it = ZoomSteps.rbegin(); it != ZoomSteps.rend(); ++it)
        if (*it < zoom)
            return *it;
    return zoom > ZoomSteps.front() ? ZoomSteps.front() : zoom;
}

int FitZoomStep(int width, int height, int viewportWidth, int viewportHeight) {
    int chosen = ZoomSteps.front();
    // The steps rise, so the last that fits is the largest: 100 x 50 in 640 x 480 gives 6, as 8
    // needs 800 across.
    for (int step : ZoomSteps)
        if (int64_t{step} * width <= viewportWidth && int64_t{step} * height <= viewportHeight)
            chosen = step;
    return chosen;
}

int BoundedZoomStep(int zoom, int width, int height, int64_t maxPixels) {
    int chosen = ZoomSteps.front();
    for (int step : ZoomSteps)
        if (step <= zoom && int64_t{step} * width * int64_t{step} * height <= maxPixels)
            chosen = step;
    return chosen;
}

int ScrollKeepingPoint(int scroll, double pointer, double before, double after) {
    if (before <= 0 || after <= 0)
        return scroll;
    // Scroll 100 and pointer 50 at 2 are picture point 75; at 4 the scroll becomes 300 - 50 = 250.
    // The result is not clamped and can be negative.
    const double picturePoint = (scroll + pointer) / before;
    return static_cast<int>(std::lround(picturePoint * after - pointer));
}

} // namespace dat
