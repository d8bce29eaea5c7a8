#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace dat {

// The palette indexes of one decoded image: cells (x, y) for x 1..width and y
// 1..height, and the palette number the image was decoded with in place of cell
// (0, 0). The other cells of row 0 and column 0 hold nothing.
class PixelGrid {
public:
    PixelGrid() = default;
    PixelGrid(int width, int height, int paletteNumber)
        : width_(width), height_(height), paletteNumber_(paletteNumber),
          cells_(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}
    // A grid that takes over cells already laid out row by row (width x height of them;
    // the count is made to fit, missing cells holding 0).
    PixelGrid(int width, int height, int paletteNumber, std::vector<uint8_t>&& cells)
        : width_(width), height_(height), paletteNumber_(paletteNumber), cells_(std::move(cells)) {
        cells_.resize(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    // True once something has been decoded into the grid (a 5 x 0 image included).
    bool decoded() const { return decoded_; }
    void markDecoded() { decoded_ = true; }

    int paletteNumber() const { return paletteNumber_; }
    void setPaletteNumber(int palette) { paletteNumber_ = palette; }

    bool contains(int x, int y) const { return x >= 1 && y >= 1 && x <= width_ && y <= height_; }
    // 1-based cell access; callers check contains() first.
    uint8_t at(int x, int y) const { return cells_[index(x, y)]; }
    void set(int x, int y, uint8_t value) { cells_[index(x, y)] = value; }

    // Row y (1-based) as width consecutive bytes.
    const uint8_t* row(int y) const { return cells_.data() + index(1, y); }
    uint8_t* row(int y) { return cells_.data() + index(1, y); }

    bool operator==(const PixelGrid&) const = default;

private:
    size_t index(int x, int y) const {
        return static_cast<size_t>(y - 1) * static_cast<size_t>(width_) + static_cast<size_t>(x - 1);
    }

    int width_ = 0;
    int height_ = 0;
    int paletteNumber_ = 0;
    bool decoded_ = false;
    std::vector<uint8_t> cells_;
};

// Whether two grids hold the same cells, whatever palette number and decode state they carry.
inline bool SameCells(const PixelGrid& a, const PixelGrid& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 1; y <= a.height(); ++y)
        if (!std::equal(a.row(y), a.row(y) + a.width(), b.row(y)))
            return false;
    return true;
}

} // namespace dat
