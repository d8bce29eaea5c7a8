#include "image/FloodFill.h"

namespace dat {

std::vector<GridCell> FloodFillArea(const PixelGrid& pixels, int x, int y) {
    std::vector<GridCell> area;
    if (!pixels.contains(x, y))
        return area;
    const int width = pixels.width();
    const int height = pixels.height();
    const uint8_t colour = pixels.at(x, y);
    // A cell is taken once: the mark also bounds the stack, since a seed is pushed only
    // for a cell not taken yet, at most one per cell.
    std::vector<uint8_t> taken(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const auto index = [width](int cx, int cy) {
        return static_cast<size_t>(cy - 1) * static_cast<size_t>(width) + static_cast<size_t>(cx - 1);
    };
    const auto open = [&](int cx, int cy) { return pixels.at(cx, cy) == colour && !taken[index(cx, cy)]; };

    std::vector<GridCell> seeds{{x, y}};
    while (!seeds.empty()) {
        const GridCell seed = seeds.back();
        seeds.pop_back();
        if (!open(seed.x, seed.y))
            continue;
        // The whole run of the colour through the seed on its row.
        int left = seed.x;
        while (left > 1 && open(left - 1, seed.y))
            --left;
        int right = seed.x;
        while (right < width && open(right + 1, seed.y))
            ++right;
        for (int cx = left; cx <= right; ++cx) {
            taken[index(cx, seed.y)] = 1;
            area.push_back({cx, seed.y});
        }
        // One seed for each run of open cells above and below the span.
        for (int row : {seed.y - 1, seed.y + 1}) {
            if (row < 1 || row > height)
                continue;
            bool inRun = false;
            for (int cx = left; cx <= right; ++cx) {
                const bool isOpen = open(cx, row);
                if (isOpen && !inRun)
                    seeds.push_back({cx, row});
                inRun = isOpen;
            }
        }
    }
    return area;
}

} // namespace dat
