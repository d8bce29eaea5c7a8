/*
 * Checks the undo history on its own, without a window, by making edits on small pixel grids and
 * comparing the grids after undo and redo. The history does not hold the grid: an edit is recorded
 * and written separately, and undo and redo get the grid to change as an argument. Records made
 * between beginStep and endStep form one step.
 */
#include "ui/EditHistory.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

// Cells are numbered from 1, so the loops run up to and including width and height.
PixelGrid GridOf(int width, int height, uint8_t value) {
    PixelGrid grid(width, height, 0);
    for (int y = 1; y <= height; ++y)
        for (int x = 1; x <= width; ++x)
            grid.set(x, y, value);
    return grid;
}

// Sets a cell and records it, as the editing commands do.
void Edit(EditHistory& history, PixelGrid& grid, int x, int y, uint8_t value) {
    // Has to come before the set, because the old value is read from the grid; the other way
    // round, undo would restore the new value.
    history.record(x, y, grid.at(x, y), value);
    grid.set(x, y, value);
}

TEST(EditHistory, AWholeDragIsOneStepAndCellsPassedTwiceGetTheirFirstValueBack) {
    PixelGrid grid = GridOf(4, 3, 1);
    const PixelGrid original = grid;
    EditHistory history;
    history.beginStep(); // the press
    Edit(history, grid, 1, 1, 5);
    Edit(history, grid, 2, 1, 5);
    // Cell (2, 1) goes 1, 5, 6, so undo must bring back 1 and not the 5 in between.
    Edit(history, grid, 2, 1, 6); // the same pixel on the next movement event
    Edit(history, grid, 3, 2, 6);
    Edit(history, grid, 1, 1, 7); // back over the first pixel
    history.endStep();            // the release
    const PixelGrid edited = grid;

    EXPECT_EQ(history.undoCount(), 1u);
    ASSERT_TRUE(history.undo(grid));
    EXPECT_EQ(grid, original);
    EXPECT_FALSE(history.undo(grid));
    ASSERT_TRUE(history.redo(grid));
    EXPECT_EQ(grid, edited);
    EXPECT_FALSE(history.redo(grid));
}

TEST(EditHistory, StepsUndoInTurnAndANewEditDropsTheUndoneOnes) {
    PixelGrid grid = GridOf(3, 3, 0);
    EditHistory history;
    for (int value : {1, 2, 3}) {
        history.beginStep();
        Edit(history, grid, 2, 2, static_cast<uint8_t>(value));
        history.endStep();
    }
    ASSERT_TRUE(history.undo(grid));
    EXPECT_EQ(grid.at(2, 2), 2);
    ASSERT_TRUE(history.undo(grid));
    EXPECT_EQ(grid.at(2, 2), 1);
    ASSERT_TRUE(history.redo(grid));
    EXPECT_EQ(grid.at(2, 2), 2);

    // A press that changes nothing keeps the redo line; a real edit ends it.
    history.beginStep();
    // Old and new value are equal, so this step is dropped and does not count at the end: two
    // steps left after the redo, plus the real edit, make 3.
    history.record(1, 1, 0, 0);
    history.endStep();
    EXPECT_TRUE(history.canRedo());
    history.beginStep();
    Edit(history, grid, 1, 1, 9);
    history.endStep();
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undoCount(), 3u);
}

TEST(EditHistory, UndoClosesAStepStillOpenAndClearForgetsEverything) {
    PixelGrid grid = GridOf(2, 2, 4);
    EditHistory history;
    history.beginStep();
    Edit(history, grid, 2, 2, 8);
    // True although endStep was not called: the open step is closed and undone.
    ASSERT_TRUE(history.undo(grid)); // Ctrl+Z before the release
    EXPECT_EQ(grid.at(2, 2), 4);
    history.clear();
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_FALSE(history.redo(grid));
}

TEST(EditHistory, KeepsAtMostMaxStepsAndPassesOverCellsOutsideASmallerGrid) {
    PixelGrid grid = GridOf(2, 1, 0);
    EditHistory history;
    for (size_t i = 0; i < EditHistory::MaxSteps + 10; ++i) {
        // No endStep in the loop: beginning a step closes the one before. The values alternate so
        // that each step really changes the cell and is kept; the surplus ten are discarded.
        history.beginStep();
        Edit(history, grid, 1, 1, static_cast<uint8_t>(i % 2 == 0 ? 1 : 2));
    }
    history.endStep();
    EXPECT_EQ(history.undoCount(), EditHistory::MaxSteps);

    history.clear();
    PixelGrid large = GridOf(10, 10, 0);
    history.beginStep();
    Edit(history, large, 9, 9, 3);
    history.endStep();
    PixelGrid small = GridOf(2, 2, 0);
    // The step still counts as undone, although its one cell (9, 9) lies outside the 2 x 2 grid.
    EXPECT_TRUE(history.undo(small)); // nothing outside the grid is touched
    EXPECT_EQ(small, GridOf(2, 2, 0));
}

} // namespace
} // namespace dat
