#include "bitmap/CollagePlacement.h"

namespace dat {

TilePoint TilePosition(int k, int w, int h) {
    return {int64_t{w} * (k % CollageColumns), int64_t{h} * (k / CollageColumns)};
}

bool TileTouchesCanvas(TilePoint corner, int w, int h) {
    return w > 0 && h > 0 && corner.x < CollageWidth && corner.y < CollageHeight && corner.x + w > 0 &&
           corner.y + h > 0;
}

} // namespace dat
