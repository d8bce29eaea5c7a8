/*
 * LayOutSheet gets picture sizes, columns, padding and zoom, and its answer is checked for the
 * whole sheet's size and each picture's place. Pictures fill the grid row by row, and each place
 * is a top left corner in the order of the sizes. DefaultSheetColumns is checked on its own, and
 * sheets beyond the limits must throw DatError.
 */
#include "bitmap/SheetLayout.h"

#include "archive/Format.h"
#include "host/DatError.h"

#include <gtest/gtest.h>

#include <vector>

namespace dat {
namespace {

TEST(SheetLayout, ColumnsTakeTheirWidestAndRowsTheirTallestPicture) {
    struct Case {
        const char* what;
        std::vector<SheetSize> sizes;
        int columns, padding, zoom;
        int width, height;
        std::vector<SheetPlace> places;
    };
    // In the second case the columns are max(3, 2) = 3 and max(1, 5) = 5 wide and the rows 4 and 1
    // high, which gives 8 x 5 with the last picture at (3, 4). With zoom 2 and padding 1 the width
    // is 3 * 2 + 1 + 1 * 2 = 9. Pictures without pixels still give a sheet of 1 x 1.
    const Case cases[] = {
        {"one picture", {{3, 2}}, 1, 5, 1, 3, 2, {{0, 0}}},
        {"two rows of two",
         {{3, 2}, {1, 4}, {2, 1}, {5, 1}},
         2,
         0,
         1,
         8,
         5,
         {{0, 0}, {3, 0}, {0, 4}, {3, 4}}},
        {"padding between cells only", {{3, 2}, {1, 4}, {2, 1}}, 2, 2, 1, 6, 7, {{0, 0}, {5, 0}, {0, 6}}},
        {"zoom scales cells, not padding", {{3, 2}, {1, 1}}, 2, 1, 2, 9, 4, {{0, 0}, {7, 0}}},
        {"more columns than pictures", {{2, 2}, {2, 2}}, 10, 0, 1, 4, 2, {{0, 0}, {2, 0}}},
        {"pictures without pixels", {{0, 0}, {0, 0}}, 2, 0, 1, 1, 1, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        const SheetLayout layout = LayOutSheet(c.sizes, c.columns, c.padding, c.zoom);
        EXPECT_EQ(layout.width, c.width) << c.what;
        EXPECT_EQ(layout.height, c.height) << c.what;
        EXPECT_EQ(layout.places, c.places) << c.what;
    }
}

TEST(SheetLayout, DefaultColumnsMakeANearSquareGrid) {
    // The square root rounded up: 181 * 181 = 32761 is just short of 32767, so that count needs
    // 182 columns.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {4, 2}, {5, 3}, {9, 3}, {10, 4}, {32767, 182}};
    for (const auto& [count, columns] : cases)
        EXPECT_EQ(DefaultSheetColumns(count), columns) << count;
}

TEST(SheetLayout, ASheetLargerThanAPictureCanBeIsRefused) {
    // A row of 32767 pictures of 32767 x 1 would take 2^30 pixels a row: its size is added up
    // in 64 bits and refused, nothing laid out.
    const std::vector<SheetSize> wide(MaxEntryCount, SheetSize{MaxImageSide, 1});
    EXPECT_THROW(LayOutSheet(wide, MaxEntryCount, 0, 1), DatError);
    // One side too long, and both within a side but too many pixels in all.
    EXPECT_THROW(LayOutSheet(std::vector<SheetSize>{{1, 1}, {1, 1}}, 2, MaxImageSide, 1), DatError);
    // 9000 is an allowed side, but 81,000,000 pixels are too many.
    EXPECT_THROW(LayOutSheet(std::vector<SheetSize>{{9000, 9000}}, 1, 0, 1), DatError);
    // A 256 x 256 picture must still fit at the largest zoom.
    EXPECT_NO_THROW(LayOutSheet(std::vector<SheetSize>{{256, 256}}, 1, 0, MaxZoom));
}

} // namespace
} // namespace dat
