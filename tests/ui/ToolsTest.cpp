// The tools of the secondary view through the tool manager, on a document without a
// window: what each press, drag and release leaves in the picture and on the undo stack.
#include "EditorFixture.h"
#include "ToolSteps.h"

#include "archive/EntryLookup.h"
#include "support/PixelRows.h"
#include "ui/CurrentColour.h"
#include "ui/EditorDocument.h"
#include "ui/tools/ToolManager.h"

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace dat::test {
namespace {

using View = EditorDocument::View;

// The picture every case starts from (colours as digits), in palette 1.
const std::vector<std::string> StartGrid = {
    "0011",
    "0211",
    "0001",
};

// Each test gets an archive in its own folder, the document opened on it and a tool manager whose
// two callbacks record into vectors here. Mouse steps go in through run(); results are read back
// from the picture, the undo stack and those vectors.
class ToolsTest : public ::testing::Test {
public:
    ToolsTest() {
        // u000 is the small picture with known colours and u001 a blank of 9 x 9, whose middle
        // cell is (5, 5). Both name pal1, while the current colour starts in palette 0, so a pick
        // that takes over the picture's palette can be told from one that does not.
        ArchiveBuilder archive;
        archive.palette("pal0", RampPalette());
        archive.palette("pal1", RampPalette());
        archive.image("u000", "pal1", 4, 3, EncodedDigits(StartGrid));
        archive.image("u001", "pal1", 9, 9, EncodedRows(9, 9, [](int, int) { return 0; }));
        archive.writeTo(folder / "ART.DAT");
        // open() answers with an empty text on success. The check is an EXPECT because
        // googletest's ASSERT macros return from the function, which a constructor does not allow.
        EXPECT_EQ(document.open(folder / "ART.DAT"), "");
        document.showEntry(View::Secondary, FindFirstEntry(document.tables(), "u000RLEi"), 1);
        // Index 5 occurs nowhere in StartGrid, so each cell painted with it stands out in grid().
        colour.set(5, 0);
    }

    // Nothing is reset between calls: a press played in one run can be dragged or released in the
    // next.
    void run(const std::vector<Step>& steps) { Play(tools, steps); }
    std::vector<std::string> grid() const { return DigitsOf(document.picture(View::Secondary)); }

    QApplication& application = TestApplication(); // before the tools' actions
    TempFolder folder;
    EditorDocument document;
    CurrentColour colour;
    // The stack is cleared after the picture is shown, so the counts a case checks start at 0.
    void showBlank() {
        document.showEntry(View::Secondary, FindFirstEntry(document.tables(), "u001RLEi"), 1);
        document.undoStack().clear();
    }
    // The cells of the picture that are not 0.
    std::vector<GridCell> painted() const {
        // Cells count from 1, as in the mouse steps. The scan goes row by row, so the result is
        // ordered by y and then x; a list compared with it must be in the same order.
        const PixelGrid& pixels = document.picture(View::Secondary);
        std::vector<GridCell> cells;
        for (int y = 1; y <= pixels.height(); ++y)
            for (int x = 1; x <= pixels.width(); ++x)
                if (pixels.at(x, y) != 0)
                    cells.push_back({x, y});
        return cells;
    }

    std::vector<int> pointed; // the colours shown as under the pointer
    // Each call replaces the list, so an empty one after a drag means that the preview was taken
    // away.
    std::vector<GridCell> previewed;
    // Declared last because members are built in order of declaration and destroyed in reverse:
    // the initialiser needs document and colour, and the callbacks write to pointed and previewed,
    // which must outlive the manager.
    ToolManager tools{
        ToolContext{document, colour, View::Secondary, [this](uint8_t c) { pointed.push_back(c); },
                    [this](const std::vector<GridCell>& cells, uint8_t) { previewed = cells; }}};
};

// One tool manager plays all the cases, so the tool chosen in one stays on for the next. Only the
// picture, the stack, the colour and the recorded values are reset in between.
TEST_F(ToolsTest, EachToolPaintsItsCellsAsItsOwnNumberOfSteps) {
    struct Case {
        const char* what;
        // A null pointer triggers nothing and leaves the last chosen tool on.
        QAction* (ToolManager::*tool)() const; // none: the tool before any is chosen
        std::vector<Step> steps;
        std::vector<std::string> expected;
        int undoSteps;
        std::vector<int> pointed;
    };
    // The cases without a tool have to stay first, as no action has been triggered before them. An
    // example of the pen's line: from (1, 1) to (4, 3) it passes (2, 2) and (3, 2), which gives
    // 5011, 0551, 0005. The colours expected in pointed are those from before the painting: 0 at
    // the press and 1 at the end of the drag.
    const Case cases[] = {
        {"no tool: a press shows the colour only", nullptr, {press(2, 2)}, StartGrid, 0, {2}},
        {"no tool: a left drag paints",
         nullptr,
         {press(1, 1), move(4, 1)},
         {"5555", "0211", "0001"},
         1,
         {0, 1}},
        {"pen: a press",
         &ToolManager::penAction,
         {press(2, 2), release(2, 2)},
         {"0011", "0511", "0001"},
         1,
         {2}},
        {"pen: a drag paints the line since the last cell, one step with its press",
         &ToolManager::penAction,
         {press(1, 1), move(4, 3), release(4, 3)},
         {"5011", "0551", "0005"},
         1,
         {0, 1}},
        {"pen: a drag after the release starts no line, yet belongs to the step",
         &ToolManager::penAction,
         {press(1, 1), release(1, 1), move(1, 3)},
         {"5011", "0211", "5001"},
         1,
         {0, 0}},
        {"pen: each press is a step",
         &ToolManager::penAction,
         {press(1, 1), press(4, 3)},
         {"5011", "0211", "0005"},
         2,
         {0, 1}},
        {"pen: a press beyond the picture paints nothing, its drag the cells inside",
         &ToolManager::penAction,
         {press(0, 2), move(2, 2)},
         {"0011", "5511", "0001"},
         1,
         {2}},
        {"pen: no drag with another button or two",
         &ToolManager::penAction,
         {press(1, 1), move(2, 1, Qt::LeftButton | Qt::RightButton),
          move(3, 1, Qt::LeftButton | Qt::XButton1)},
         {"5011", "0211", "0001"},
         1,
         {0}},
        {"eraser: the pen with the background index",
         &ToolManager::eraserAction,
         {press(3, 1), move(4, 1)},
         {"0000", "0211", "0001"},
         1,
         {1, 1}},
        {"line: painted at the release, one step",
         &ToolManager::lineAction,
         {press(1, 1), move(4, 2), move(4, 3), release(4, 3)},
         {"5011", "0551", "0005"},
         1,
         {0}},
        {"line: another button during the drag drops it",
         &ToolManager::lineAction,
         {press(1, 1), move(4, 3, Qt::LeftButton | Qt::RightButton), release(4, 3)},
         StartGrid,
         0,
         {0}},
        {"rectangle: its outline from corner to corner",
         &ToolManager::rectangleAction,
         {press(1, 1), move(3, 3), release(3, 3)},
         {"5551", "5251", "5551"},
         1,
         {0}},
        {"replace: every cell of the colour, a drag after it a step of its own",
         &ToolManager::replaceColourAction,
         {press(3, 1), move(3, 3)},
         {"0055", "0255", "0055"},
         2,
         {1, 0}},
        {"fill: the four-connected area, a drag after it paints nothing",
         &ToolManager::fillAction,
         {press(1, 1), move(4, 1)},
         {"5511", "5211", "5551"},
         1,
         {0}},
        {"eyedropper on the right button: picks, paints nothing, gives the pen back",
         &ToolManager::penAction,
         {press(3, 1, Qt::RightButton), move(4, 1, Qt::RightButton), release(4, 1, Qt::RightButton),
          press(1, 3)},
         {"0011", "0211", "1001"},
         1,
         {0}},
        {"eyedropper on Alt and the left button, its drag painting nothing",
         &ToolManager::penAction,
         {press(2, 2, Qt::LeftButton, Qt::AltModifier), move(1, 1, Qt::LeftButton, Qt::AltModifier),
          release(1, 1), press(4, 3)},
         {"0011", "0211", "0002"},
         1,
         {1}},
        {"Alt let go during its drag: the pen paints from where the pointer is",
         &ToolManager::penAction,
         {press(2, 2, Qt::LeftButton, Qt::AltModifier), move(1, 1), move(2, 1)},
         {"2211", "0211", "0001"},
         1,
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.showEntry(View::Secondary, FindFirstEntry(document.tables(), "u000RLEi"), 1);
        document.undoStack().clear();
        // The eyedropper cases leave the colour they picked, 1 or 2, so 5 has to be set again.
        colour.set(5, 0);
        pointed.clear();
        // The tool is chosen after the resets and before the first step, through its action as a
        // menu or button would do it.
        if (c.tool)
            (tools.*c.tool)()->trigger();
        run(c.steps);
        EXPECT_EQ(grid(), c.expected);
        EXPECT_EQ(document.undoStack().count(), c.undoSteps);
        // The order counts too: one entry for each press or drag that showed a colour. A pick by
        // the eyedropper adds none, nor does the drag of a line.
        EXPECT_EQ(pointed, c.pointed);
        while (document.undoStack().canUndo())
            document.undo();
        EXPECT_EQ(grid(), StartGrid); // each step undoes whole
    }
}

TEST_F(ToolsTest, ALineFromTheMiddleToEachOctantPaintsOneCellAStepAlongItsLongerAxis) {
    tools.lineAction()->trigger();
    // The offsets from (5, 5) are 4 along one axis and 2 along the other, in each combination of
    // signs and axes, so each end lies in an octant of its own.
    const GridCell ends[] = {{9, 7}, {7, 9}, {3, 9}, {1, 7}, {1, 3}, {3, 1}, {7, 1}, {9, 3}};
    for (const GridCell end : ends) {
        SCOPED_TRACE(testing::Message() << "to " << end.x << "," << end.y);
        showBlank();
        run({press(5, 5), move(end.x, end.y), release(end.x, end.y)});
        const std::vector<GridCell> cells = painted();
        const int dx = end.x - 5;
        const int dy = end.y - 5;
        // The longer offset is 4, so 5 cells are due: one for each step and one for the start.
        // More would mean doubled corners, fewer a gap.
        ASSERT_EQ(static_cast<int>(cells.size()), std::max(std::abs(dx), std::abs(dy)) + 1);
        EXPECT_NE(std::find(cells.begin(), cells.end(), GridCell{5, 5}), cells.end());
        EXPECT_NE(std::find(cells.begin(), cells.end(), end), cells.end());
        for (const GridCell cell : cells) {
            // Within half a cell of the true line, measured along the shorter axis.
            const double along = std::abs(dx) >= std::abs(dy) ? cell.x - 5.0 : cell.y - 5.0;
            // The divisor is the longer offset and so never 0, and along is a double, so nothing
            // is cut to whole numbers. On the way to (9, 7), x = 6 gives along 1 and a true offset
            // of 1 * 2 / 4 = 0.5.
            const double across = std::abs(dx) >= std::abs(dy) ? cell.y - 5.0 - along * dy / dx
                                                               : cell.x - 5.0 - along * dx / dy;
            // The bound includes 0.5 because the true line can run exactly between two cells; at x
            // = 6 on the way to (9, 7) both y = 5 and y = 6 pass.
            EXPECT_LE(std::abs(across), 0.5) << cell.x << "," << cell.y;
        }
        EXPECT_EQ(document.undoStack().count(), 1);
    }
}

TEST_F(ToolsTest, ShiftHoldsTheLineToAnAxisOrADiagonal) {
    tools.lineAction()->trigger();
    struct Case {
        GridCell pointer;
        GridCell end; // where the snapped line ends
    };
    // The snapped line keeps the length of the longer offset. Pointer (8, 9) is 3 right and 4
    // down, nearest to a diagonal, and ends at (9, 9); pointer (9, 6) is 4 right and 1 down,
    // nearest to the axis, and ends at (9, 5).
    const Case cases[] = {
        {{9, 6}, {9, 5}}, {{4, 1}, {5, 1}}, {{8, 9}, {9, 9}}, {{1, 2}, {1, 1}}, {{2, 5}, {2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer " << c.pointer.x << "," << c.pointer.y);
        showBlank();
        // Only the move carries Shift, since release() takes no modifiers. The line painted at the
        // release must therefore keep the end snapped during the drag.
        run({press(5, 5), move(c.pointer.x, c.pointer.y, Qt::LeftButton, Qt::ShiftModifier),
             release(c.pointer.x, c.pointer.y)});
        const int dx = c.end.x - 5;
        const int dy = c.end.y - 5;
        const int steps = std::max(std::abs(dx), std::abs(dy));
        std::vector<GridCell> expected;
        // Each comparison counts as 1 or 0, so the terms add i, subtract i or leave the coordinate
        // at 5. For the end (5, 1) the cells run from (5, 5) up to (5, 1).
        for (int i = 0; i <= steps; ++i)
            expected.push_back({5 + (dx > 0) * i - (dx < 0) * i, 5 + (dy > 0) * i - (dy < 0) * i});
        // Lines that go up or left are built against the order of painted(), so they are sorted by
        // row and then column before the comparison.
        std::sort(expected.begin(), expected.end(),
                  [](GridCell a, GridCell b) { return std::pair(a.y, a.x) < std::pair(b.y, b.x); });
        EXPECT_EQ(painted(), expected);
    }
}

TEST_F(ToolsTest, TheShapeIsOnlyPreviewedUntilTheRelease) {
    showBlank();
    tools.lineAction()->trigger();
    // The cells from (2, 2) to (6, 2) are 5, both ends included. The run stops before the release
    // to look at the state in the middle of the drag.
    run({press(2, 2), move(6, 2)});
    EXPECT_EQ(previewed.size(), 5U);
    EXPECT_TRUE(painted().empty());
    EXPECT_EQ(document.undoStack().count(), 0);
    run({release(6, 2)});
    EXPECT_TRUE(previewed.empty());
    EXPECT_EQ(painted().size(), 5U);
    // A second line is left without its release; the count of 5 at the end is still that of the
    // first line.
    run({press(2, 4), move(6, 4)});
    tools.penAction()->trigger(); // another tool drops the shape
    EXPECT_TRUE(previewed.empty());
    EXPECT_EQ(painted().size(), 5U);
}

TEST_F(ToolsTest, TheRectangleOutlinePaintsItsEdgesAndTheFilledOneEveryCell) {
    tools.rectangleAction()->trigger();
    struct Case {
        bool filled;
        GridCell from, to;
        size_t cells;
    };
    // An outline of 5 x 4 counts its four corners once each: 2 * (5 + 4) - 4 = 14. Corners may
    // come in either order and lie outside the picture: the outline from (0, 0) to (10, 10) runs
    // wholly around the 9 x 9 cells and paints none, while the filled one from (-500, -500) is cut
    // to all 81.
    const Case cases[] = {
        {false, {2, 2}, {6, 5}, 2 * (5 + 4) - 4},
        {true, {6, 5}, {2, 2}, 5 * 4},
        {false, {3, 7}, {3, 7}, 1},
        {false, {2, 3}, {8, 3}, 7},
        {false, {0, 0}, {10, 10}, 0},
        {true, {-500, -500}, {90000, 90000}, 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y);
        showBlank();
        tools.options().filledRectangle = c.filled;
        run({press(c.from.x, c.from.y), move(c.to.x, c.to.y), release(c.to.x, c.to.y)});
        EXPECT_EQ(painted().size(), c.cells);
        // A shape that touches no cell of the picture must not leave an empty step to undo.
        EXPECT_EQ(document.undoStack().count(), c.cells > 0 ? 1 : 0);
    }
}

TEST_F(ToolsTest, ThePenPaintsTheBrushFootprint) {
    tools.penAction()->trigger();
    struct Case {
        int size;
        BrushShape shape;
        std::vector<std::string> expected;
    };
    // An odd size is centred on the pressed cell, while size 2 reaches one cell right and down,
    // covering (5, 5) to (6, 6). Round cuts the corners: size 3 becomes a plus. Size 9 reaches 4
    // cells each way from (5, 5) and so just spans the picture.
    const Case cases[] = {
        {1,
         BrushShape::Round,
         {"000000000", "000000000", "000000000", "000000000", "000050000", "000000000", "000000000",
          "000000000", "000000000"}},
        {2,
         BrushShape::Round,
         {"000000000", "000000000", "000000000", "000000000", "000055000", "000055000", "000000000",
          "000000000", "000000000"}},
        {3,
         BrushShape::Square,
         {"000000000", "000000000", "000000000", "000555000", "000555000", "000555000", "000000000",
          "000000000", "000000000"}},
        {3,
         BrushShape::Round,
         {"000000000", "000000000", "000000000", "000050000", "000555000", "000050000", "000000000",
          "000000000", "000000000"}},
        {9,
         BrushShape::Round,
         {"000555000", "055555550", "055555550", "555555555", "555555555", "555555555", "055555550",
          "055555550", "000555000"}},
        {9, BrushShape::Square, std::vector<std::string>(9, "555555555")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "size " << c.size << (c.shape == BrushShape::Round ? " round" : " square"));
        showBlank();
        tools.options().brushSize = c.size;
        tools.options().brushShape = c.shape;
        run({press(5, 5), release(5, 5)});
        EXPECT_EQ(grid(), c.expected);
    }
    // Along a drag too: a 3-wide stroke, one step with its press.
    showBlank();
    tools.options().brushSize = 3;
    tools.options().brushShape = BrushShape::Square;
    // The centres run from (2, 2) to (8, 2), and the brush adds one cell on each side: 9 columns
    // by 3 rows are 27 cells, overlaps counted once.
    run({press(2, 2), move(8, 2)});
    EXPECT_EQ(painted().size(), 27U);
    EXPECT_EQ(document.undoStack().count(), 1);
    document.undo();
    EXPECT_TRUE(painted().empty());
}

TEST_F(ToolsTest, TheEyedropperTakesTheColourInThePicturesPaletteAndEditsNothingOutside) {
    tools.penAction()->trigger();
    run({press(2, 2, Qt::RightButton)});
    EXPECT_EQ(colour.index(), 2);
    EXPECT_EQ(colour.palette(), 1); // the picture's palette, not the one the colour had
    // The release ends the first pick before the next press. Cell (9, 9) lies outside the 4 x 3
    // picture.
    run({release(2, 2, Qt::RightButton), press(9, 9, Qt::RightButton)});
    EXPECT_EQ(colour.index(), 2); // beyond the picture: kept
    EXPECT_EQ(document.undoStack().count(), 0);
}

TEST_F(ToolsTest, NoColourIndexPaintsNothing) {
    tools.penAction()->trigger();
    // Without an index, press and drag are dropped before the colour under the pointer is shown,
    // so pointed stays empty as well as the stack.
    colour.setIndex(std::nullopt); // a typed number beyond 0..255
    run({press(1, 1), move(4, 1)});
    tools.fillAction()->trigger();
    run({press(1, 1)});
    EXPECT_EQ(grid(), StartGrid);
    EXPECT_TRUE(pointed.empty());
    EXPECT_EQ(document.undoStack().count(), 0);
}

// The actions form an exclusive group and the buttons show them, however a tool is chosen.
TEST_F(ToolsTest, TheBoundButtonsShowTheToolThatIsOn) {
    QPushButton pen("Pen point");
    QPushButton fill("Fill");
    tools.bindButton(&pen, tools.penAction());
    tools.bindButton(&fill, tools.fillAction());
    // Binding alone chooses no tool, so neither button may be down yet.
    EXPECT_FALSE(pen.isChecked() || fill.isChecked());
    pen.click();
    EXPECT_TRUE(pen.isChecked());
    EXPECT_TRUE(tools.penAction()->isChecked());
    // A checkable button on its own would go up at the second click and leave no tool on, though
    // its action is still checked.
    pen.click(); // a second click leaves it on
    EXPECT_TRUE(pen.isChecked());
    EXPECT_TRUE(tools.penAction()->isChecked());
    // The change comes from the action this time, as from a menu, and has to reach both buttons:
    // one goes down and the other up.
    tools.fillAction()->trigger();
    EXPECT_TRUE(fill.isChecked());
    EXPECT_FALSE(pen.isChecked());
    EXPECT_FALSE(tools.penAction()->isChecked());
}

TEST(CurrentColour, ChangedOnlyWhenSomethingChangesAndPickedAtEveryPick) {
    CurrentColour colour;
    // A spy counts from its construction on, so both are set up before the first call.
    QSignalSpy changed(&colour, &CurrentColour::changed);
    QSignalSpy picked(&colour, &CurrentColour::picked);
    colour.setIndex(std::nullopt); // as it starts
    colour.setPalette(0);
    EXPECT_EQ(changed.count(), 0);
    colour.setIndex(7);
    colour.setPalette(2);
    // Both values are already set, so the count stays at 2: one for the index and one for the
    // palette.
    colour.set(7, 2);
    EXPECT_EQ(changed.count(), 2);
    colour.pick(7, 2); // the same colour picked again: no change, but a pick
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(picked.count(), 1);
    // Index and palette both change here, yet changed is sent once, taking the count from 2 to 3.
    colour.pick(9, 3);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(picked.count(), 2);
    EXPECT_EQ(colour.index(), 9);
    EXPECT_EQ(colour.palette(), 3);
    PixelGrid undecoded(2, 2, 4);
    // Cell (1, 1) is within the 2 x 2 grid, yet there is no colour to take: pickFrom() answers
    // false and sends no pick.
    EXPECT_FALSE(colour.pickFrom(undecoded, {1, 1}));
    EXPECT_EQ(picked.count(), 2);
}

} // namespace
} // namespace dat::test
