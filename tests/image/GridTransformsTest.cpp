/*
 * Checks turning, cropping, finding the content bounds and resizing the canvas of small pixel
 * grids. GridOf builds sources and expected results from literal rows, and Cells turns a grid back
 * into nested vectors for comparison. Positions count from 1, and source cells mostly hold
 * distinct numbers, so a misplaced cell changes the result.
 */
#include "image/GridTransforms.h"

#include "RewriteTestSupport.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

// A grid from rows of indexes, top row first, its cells handed over whole.
PixelGrid GridOf(std::initializer_list<std::initializer_list<int>> rows) {
    // The cells go into one flat run, row after row, so the rows passed in must be equally long:
    // the width is taken from the first row alone.
    std::vector<uint8_t> cells;
    for (const auto& row : rows)
        for (int cell : row)
            cells.push_back(static_cast<uint8_t>(cell));
    const int height = static_cast<int>(rows.size());
    // An empty list has no first row to read, so it gives a grid of 0 x 0.
    const int width = height == 0 ? 0 : static_cast<int>(rows.begin()->size());
    PixelGrid grid(width, height, 0, std::move(cells));
    // The turn test expects its results to be marked decoded, so the sources carry that mark from
    // here.
    grid.markDecoded();
    return grid;
}

// The cells of a grid row by row, so that a failure prints them.
std::vector<std::vector<int>> Cells(const PixelGrid& grid) {
    // A grid without rows gives an empty list whatever its width, so comparing cells can't tell 0
    // x 0 from 5 x 0. Tests that care about the size check it separately.
    std::vector<std::vector<int>> rows;
    for (int y = 1; y <= grid.height(); ++y) {
        rows.emplace_back();
        for (int x = 1; x <= grid.width(); ++x)
            rows.back().push_back(grid.at(x, y));
    }
    return rows;
}

// One turn with its source and expected result. Only the size and cells of the expected grid are
// compared; the palette number and the decoded mark are checked against fixed values in the loop.
struct TurnCase {
    const char* what;
    PixelGrid source;
    GridTurn turn;
    PixelGrid expected;
};

TEST(GridTransforms, TurnsMoveEveryCell) {
    const PixelGrid wide = GridOf({{1, 2, 3}, {4, 5, 6}});
    const PixelGrid square = GridOf({{1, 2}, {3, 4}});
    const PixelGrid column = GridOf({{1}, {2}, {3}});
    const PixelGrid row = GridOf({{1, 2, 3}});
    // Rotations run clockwise. With Rotate90, the cell at x, y comes from column y and row height
    // + 1 - x of the source: in the 3 x 2 grid, 1, 1 takes the 4 from column 1, row 2. Rotate270
    // takes it from column width + 1 - y and row x, so 1, 1 takes the 3. The grids of one row or
    // one column catch a swap of width and height.
    const TurnCase cases[] = {
        {"3 x 2 flip-h", wide, GridTurn::FlipHorizontal, GridOf({{3, 2, 1}, {6, 5, 4}})},
        {"3 x 2 flip-v", wide, GridTurn::FlipVertical, GridOf({{4, 5, 6}, {1, 2, 3}})},
        {"3 x 2 rotate-90", wide, GridTurn::Rotate90, GridOf({{4, 1}, {5, 2}, {6, 3}})},
        {"3 x 2 rotate-180", wide, GridTurn::Rotate180, GridOf({{6, 5, 4}, {3, 2, 1}})},
        {"3 x 2 rotate-270", wide, GridTurn::Rotate270, GridOf({{3, 6}, {2, 5}, {1, 4}})},
        {"2 x 2 flip-h", square, GridTurn::FlipHorizontal, GridOf({{2, 1}, {4, 3}})},
        {"2 x 2 flip-v", square, GridTurn::FlipVertical, GridOf({{3, 4}, {1, 2}})},
        {"2 x 2 rotate-90", square, GridTurn::Rotate90, GridOf({{3, 1}, {4, 2}})},
        {"2 x 2 rotate-180", square, GridTurn::Rotate180, GridOf({{4, 3}, {2, 1}})},
        {"2 x 2 rotate-270", square, GridTurn::Rotate270, GridOf({{2, 4}, {1, 3}})},
        {"1 x 3 flip-h", column, GridTurn::FlipHorizontal, column},
        {"1 x 3 flip-v", column, GridTurn::FlipVertical, GridOf({{3}, {2}, {1}})},
        {"1 x 3 rotate-90", column, GridTurn::Rotate90, GridOf({{3, 2, 1}})},
        {"1 x 3 rotate-180", column, GridTurn::Rotate180, GridOf({{3}, {2}, {1}})},
        {"1 x 3 rotate-270", column, GridTurn::Rotate270, GridOf({{1, 2, 3}})},
        {"3 x 1 flip-h", row, GridTurn::FlipHorizontal, GridOf({{3, 2, 1}})},
        {"3 x 1 flip-v", row, GridTurn::FlipVertical, row},
        {"3 x 1 rotate-90", row, GridTurn::Rotate90, GridOf({{1}, {2}, {3}})},
        {"3 x 1 rotate-180", row, GridTurn::Rotate180, GridOf({{3, 2, 1}})},
        {"3 x 1 rotate-270", row, GridTurn::Rotate270, GridOf({{3}, {2}, {1}})},
    };
    for (const TurnCase& c : cases) {
        // The cases are const, so the palette number is set on a copy; the turn has to carry it
        // over to the new grid.
        PixelGrid source = c.source;
        source.setPaletteNumber(7);
        const PixelGrid turned = TurnGrid(source, c.turn);
        EXPECT_EQ(turned.width(), c.expected.width()) << c.what;
        EXPECT_EQ(turned.height(), c.expected.height()) << c.what;
        EXPECT_EQ(Cells(turned), Cells(c.expected)) << c.what;
        EXPECT_EQ(turned.paletteNumber(), 7) << c.what;
        EXPECT_TRUE(turned.decoded()) << c.what;
    }
}

TEST(GridTransforms, CropKeepsTheRectangleInside) {
    const PixelGrid grid = GridOf({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    // A rectangle is given as x, y, width, height: 2, 2, 2, 2 covers columns 2 to 3 of rows 2 to
    // 3.
    EXPECT_EQ(Cells(CropGrid(grid, {2, 2, 2, 2})), Cells(GridOf({{6, 7}, {10, 11}})));
    EXPECT_EQ(Cells(CropGrid(grid, {4, 1, 1, 3})), Cells(GridOf({{4}, {8}, {12}})));
    EXPECT_EQ(Cells(CropGrid(grid, {1, 1, 4, 3})), Cells(grid));

    struct Inside {
        CellRect rect;
        bool inside;
    };
    // The grid is 4 x 3, so 4, 3, 1, 1 is its last cell, and one more column or row leaves it. The
    // width 2147483647 is the largest 32-bit int: adding the x of 2 to it would overflow, so the
    // check can't rely on that sum in int.
    for (const Inside& c :
         {Inside{{4, 3, 1, 1}, true}, Inside{{1, 1, 4, 3}, true}, Inside{{4, 3, 2, 1}, false},
          Inside{{1, 3, 1, 2}, false}, Inside{{0, 1, 1, 1}, false}, Inside{{1, 0, 1, 1}, false},
          Inside{{2, 2, 2147483647, 1}, false}, Inside{{2, 2, -1, 1}, false}})
        EXPECT_EQ(RectInside(grid, c.rect), c.inside)
            << c.rect.x << ", " << c.rect.y << " " << c.rect.width << " x " << c.rect.height;
}

TEST(GridTransforms, ContentBoundsHoldEveryCellThatIsNotTheBackground) {
    // A sprite on background 9 whose rows reach out on different sides.
    const PixelGrid sprite = GridOf({
        {9, 9, 9, 9, 9, 9},
        {9, 9, 1, 9, 9, 9},
        {9, 2, 9, 9, 9, 9},
        {9, 9, 9, 9, 3, 9},
        {9, 9, 9, 9, 9, 9},
    });
    // Each side comes from a different cell: the 2 sets the left edge at column 2, the 1 the top
    // at row 2, and the 3 the right and bottom at column 5 and row 4. That makes 5 - 2 + 1 = 4
    // columns and 4 - 2 + 1 = 3 rows.
    EXPECT_EQ(ContentBounds(sprite, 9), (CellRect{2, 2, 4, 3}));
    EXPECT_EQ(Cells(CropGrid(sprite, *ContentBounds(sprite, 9))),
              Cells(GridOf({{9, 1, 9, 9}, {2, 9, 9, 9}, {9, 9, 9, 3}})));
    EXPECT_EQ(ContentBounds(sprite, 0), (CellRect{1, 1, 6, 5})) << "no cell is background 0";
    EXPECT_EQ(ContentBounds(GridOf({{9, 9}, {9, 4}}), 9), (CellRect{2, 2, 1, 1}));
    // Without content there is no rectangle at all, rather than one of size zero, so callers must
    // test the result before using it.
    EXPECT_EQ(ContentBounds(GridOf({{9, 9}, {9, 9}}), 9), std::nullopt);
    EXPECT_EQ(ContentBounds(PixelGrid(0, 3, 0), 9), std::nullopt);
}

TEST(GridTransforms, ResizePlacesThePictureAtEachAnchor) {
    const PixelGrid small = GridOf({{1, 2}, {3, 4}});
    struct Case {
        CanvasAnchor anchor;
        PixelGrid expected;
    };
    // The canvas has 3 columns and 2 rows to spare. Centred, 3 / 2 rounds down to 1 column on the
    // left and leaves 2 on the right, while the rows split evenly.
    const Case cases[] = {
        {CanvasAnchor::TopLeft, GridOf({{1, 2, 0, 0, 0}, {3, 4, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}})},
        {CanvasAnchor::Top, GridOf({{0, 1, 2, 0, 0}, {0, 3, 4, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}})},
        {CanvasAnchor::TopRight,
         GridOf({{0, 0, 0, 1, 2}, {0, 0, 0, 3, 4}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}})},
        {CanvasAnchor::Left, GridOf({{0, 0, 0, 0, 0}, {1, 2, 0, 0, 0}, {3, 4, 0, 0, 0}, {0, 0, 0, 0, 0}})},
        {CanvasAnchor::Center, GridOf({{0, 0, 0, 0, 0}, {0, 1, 2, 0, 0}, {0, 3, 4, 0, 0}, {0, 0, 0, 0, 0}})},
        {CanvasAnchor::Right, GridOf({{0, 0, 0, 0, 0}, {0, 0, 0, 1, 2}, {0, 0, 0, 3, 4}, {0, 0, 0, 0, 0}})},
        {CanvasAnchor::BottomLeft,
         GridOf({{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 2, 0, 0, 0}, {3, 4, 0, 0, 0}})},
        {CanvasAnchor::Bottom, GridOf({{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 1, 2, 0, 0}, {0, 3, 4, 0, 0}})},
        {CanvasAnchor::BottomRight,
         GridOf({{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 2}, {0, 0, 0, 3, 4}})},
    };
    // The 0 can stand for the fill because the picture itself holds only 1 to 4.
    for (const Case& c : cases) {
        // Fill 200 where the expected grids show 0.
        const PixelGrid expected = test::GridFrom(c.expected.width(), c.expected.height(), [&](int x, int y) {
            return c.expected.at(x, y) == 0 ? 200 : c.expected.at(x, y);
        });
        EXPECT_EQ(Cells(ResizeCanvas(small, 5, 4, c.anchor, 200)), Cells(expected))
            << static_cast<int>(c.anchor);
    }
}

TEST(GridTransforms, ResizeToASmallerCanvasCutsAwayFromTheAnchor) {
    const PixelGrid grid = GridOf({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    EXPECT_EQ(Cells(ResizeCanvas(grid, 2, 2, CanvasAnchor::TopLeft, 0)), Cells(GridOf({{1, 2}, {5, 6}})));
    // Two columns go, one from each side, but only one row goes, and it is the bottom one: the odd
    // row is cut on the side where growing would add it.
    EXPECT_EQ(Cells(ResizeCanvas(grid, 2, 2, CanvasAnchor::Center, 0)), Cells(GridOf({{2, 3}, {6, 7}})));
    EXPECT_EQ(Cells(ResizeCanvas(grid, 2, 2, CanvasAnchor::BottomRight, 0)),
              Cells(GridOf({{7, 8}, {11, 12}})));
    // Wider but shorter: columns of fill on both sides, rows cut from the bottom.
    EXPECT_EQ(Cells(ResizeCanvas(grid, 6, 1, CanvasAnchor::Top, 0)), Cells(GridOf({{0, 1, 2, 3, 4, 0}})));
    EXPECT_EQ(ResizeCanvas(grid, 0, 2, CanvasAnchor::Center, 0).width(), 0);

    // Centred, growing by an odd amount and shrinking back gives the picture again.
    for (int width = 4; width <= 7; ++width) {
        // At width 7, 3 spare columns split into 1 left and 2 right, and shrinking must cut the
        // same 1 and 2. Rounding the other way when shrinking would return the picture shifted by
        // a column. The height, 3 to 6 and back, tests the same for rows.
        const PixelGrid grown = ResizeCanvas(grid, width, 6, CanvasAnchor::Center, 0);
        EXPECT_EQ(Cells(ResizeCanvas(grown, 4, 3, CanvasAnchor::Center, 0)), Cells(grid)) << width;
    }
}

} // namespace
} // namespace dat
