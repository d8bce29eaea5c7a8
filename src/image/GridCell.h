#pragma once

namespace dat {

// One cell of a grid, 1-based.
struct GridCell {
    int x = 0;
    int y = 0;
    bool operator==(const GridCell&) const = default;
};

} // namespace dat
