#pragma once

#include <cstdint>

namespace dat {

// The collage canvas and its grid of 16 tiles a row.
inline constexpr int CollageWidth = 960;
inline constexpr int CollageHeight = 800;
inline constexpr int CollageColumns = 16;

struct TilePoint {
    int64_t x = 0;
    int64_t y = 0;
    bool operator==(const TilePoint&) const = default;
};

// Top-left corner of tile k (0-based, k >= 0) of size w x h: (w * (k mod 16), h * (k div 16)).
// A tile there may lie partly or wholly outside the canvas; the caller cuts it off.
TilePoint TilePosition(int k, int w, int h);

// Whether any pixel of a w x h tile at that corner falls on the canvas.
bool TileTouchesCanvas(TilePoint corner, int w, int h);

} // namespace dat
