/*
 * Computes the position of each picture in a sheet and the sheet's size, without touching pixels.
 * LayOutSheet makes one pass to find the column widths and row heights, sums them into starting
 * positions, checks the total, and makes a second pass to hand out places. Both passes put picture
 * k in column k % usedColumns and row k / usedColumns, and must agree on this.
 */
#include "bitmap/SheetLayout.h"

#include "archive/Format.h"
#include "host/DatError.h"

#include <algorithm>
#include <string>

namespace dat {

int DefaultSheetColumns(int count) {
    int columns = 1;
    // Stops at the first square that holds count: 9 gives 3, 10 gives 4, and 0 gives 1. The
    // product is taken in 64 bits so that a large count cannot overflow it.
    while (int64_t{columns} * columns < count)
        ++columns;
    return columns;
}

SheetLayout LayOutSheet(std::span<const SheetSize> sizes, int columns, int padding, int zoom) {
    const auto count = static_cast<int64_t>(sizes.size());
    // This is the divisor below, so it must not be 0.
    const int64_t usedColumns = std::min<int64_t>(columns, count);
    // Rounds up so that a part-filled last row counts: 7 pictures in 3 columns give (7 + 2) / 3 =
    // 3 rows.
    const int64_t rows = (count + usedColumns - 1) / usedColumns;
    std::vector<int64_t> columnWidths(static_cast<size_t>(usedColumns));
    std::vector<int64_t> rowHeights(static_cast<size_t>(rows));
    for (int64_t k = 0; k < count; ++k) {
        const SheetSize& size = sizes[static_cast<size_t>(k)];
        int64_t& width = columnWidths[static_cast<size_t>(k % usedColumns)];
        int64_t& height = rowHeights[static_cast<size_t>(k / usedColumns)];
        width = std::max(width, int64_t{size.width} * zoom);
        height = std::max(height, int64_t{size.height} * zoom);
    }
    // Each column's and row's start, and the sheet's size past the last.
    std::vector<int64_t> columnX(columnWidths.size() + 1);
    std::vector<int64_t> rowY(rowHeights.size() + 1);
    // Widths 10, 20 and 5 with padding 2 give 0, 12, 34 and 39: no padding follows the last
    // column, so the final value is the sheet's width.
    for (size_t c = 0; c < columnWidths.size(); ++c)
        columnX[c + 1] = columnX[c] + columnWidths[c] + (c + 1 < columnWidths.size() ? padding : 0);
    for (size_t r = 0; r < rowHeights.size(); ++r)
        rowY[r + 1] = rowY[r] + rowHeights[r] + (r + 1 < rowHeights.size() ? padding : 0);
    // Pictures without any width or height still give a sheet of at least one pixel a side.
    const int64_t width = std::max<int64_t>(columnX.back(), 1);
    const int64_t height = std::max<int64_t>(rowY.back(), 1);
    // The sides are tested first, so the product is formed only from sides within the limit.
    if (width > MaxImageSide || height > MaxImageSide || width * height > MaxSurfacePixels)
        throw DatError("the sheet would be " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels, larger than a picture can be (at most " + std::to_string(MaxImageSide) +
                       " a side and " + std::to_string(MaxSurfacePixels) + " pixels)");

    SheetLayout layout;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.columns = static_cast<int>(usedColumns);
    layout.places.reserve(sizes.size());
    for (int64_t k = 0; k < count; ++k)
        layout.places.push_back({static_cast<int>(columnX[static_cast<size_t>(k % usedColumns)]),
                                 static_cast<int>(rowY[static_cast<size_t>(k / usedColumns)])});
    return layout;
}

} // namespace dat
