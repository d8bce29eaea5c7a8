#pragma once

#include <cstdint>
#include <optional>

namespace dat {

// The collage canvas and the most tiles a row holds.
inline constexpr int CollageWidth = 960;
inline constexpr int CollageHeight = 800;
inline constexpr int CollageColumns = 16;

struct TilePoint {
    int64_t x = 0;
    int64_t y = 0;
    bool operator==(const TilePoint&) const = default;
};

// Places tiles on the canvas in rows, so that none covers another or is cut off by the
// canvas's edge: each tile goes to the right of the one before it; a tile that would
// cross the right edge, or the 17th of a row, starts a new row below the tallest tile of
// the row before. Tiles of one size that fit land at (w (k mod 16), h (k div 16)).
class CollageLayout {
public:
    // The top-left corner of the next tile of w x h pixels, which is then placed; nothing
    // (and nothing changes) when it fits nowhere on the canvas or has no pixels.
    std::optional<TilePoint> place(int w, int h);
    int placed() const { return placed_; }

private:
    int64_t rowX_ = 0;
    int64_t rowY_ = 0;
    int64_t rowHeight_ = 0;
    int inRow_ = 0;
    int placed_ = 0;
};

} // namespace dat
