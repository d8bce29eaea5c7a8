#pragma once

// Pictures as the tests write them: rows of indexes, or rows of digits (one digit a cell,
// for pictures of colours 0 to 9), top row first.

#include "archive/PixelGrid.h"
#include "image/RowEncoder.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace dat::test {

// A grid from rows of indexes.
inline PixelGrid GridOf(std::initializer_list<std::initializer_list<int>> rows) {
    const int height = static_cast<int>(rows.size());
    const int width = height == 0 ? 0 : static_cast<int>(rows.begin()->size());
    PixelGrid grid(width, height, 0);
    int y = 1;
    for (const auto& row : rows) {
        int x = 1;
        for (int value : row)
            grid.set(x++, y, static_cast<uint8_t>(value));
        ++y;
    }
    grid.markDecoded();
    return grid;
}

// A grid from rows of digits.
inline PixelGrid GridOfDigits(const std::vector<std::string>& rows) {
    const int height = static_cast<int>(rows.size());
    const int width = height == 0 ? 0 : static_cast<int>(rows[0].size());
    PixelGrid grid(width, height, 0);
    for (int y = 1; y <= height; ++y)
        for (int x = 1; x <= width; ++x)
            grid.set(
                x, y,
                static_cast<uint8_t>(rows[static_cast<size_t>(y - 1)][static_cast<size_t>(x - 1)] - '0'));
    grid.markDecoded();
    return grid;
}

// The cells of a grid as rows of digits.
inline std::vector<std::string> DigitsOf(const PixelGrid& grid) {
    std::vector<std::string> rows;
    for (int y = 1; y <= grid.height(); ++y) {
        std::string row;
        for (int x = 1; x <= grid.width(); ++x)
            row += static_cast<char>('0' + grid.at(x, y));
        rows.push_back(row);
    }
    return rows;
}

// The row records of a picture given as rows of digits.
inline std::string EncodedDigits(const std::vector<std::string>& rows) {
    return EncodeRows(GridOfDigits(rows));
}

} // namespace dat::test
