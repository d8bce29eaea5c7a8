// The selection tool through the tool manager, on a document without a window: what each
// drag leaves selected, floating and in the picture, and on the undo stack.
#include "EditorFixture.h"
#include "ToolSteps.h"

#include "archive/EntryLookup.h"
#include "support/PixelRows.h"
#include "ui/CurrentColour.h"
#include "ui/PictureSelection.h"
#include "ui/tools/ToolManager.h"

#include <QAction>

#include <optional>
#include <string>
#include <vector>

namespace dat::test {
namespace {

using View = EditorDocument::View;

// Steps and rectangles count cells from 1, so cell (x, y) is StartGrid[y - 1][x - 1]: cell (3, 2)
// holds 7.
const std::vector<std::string> StartGrid = {
    "01234",
    "56789",
    "01234",
    "56789",
};

// Cells left behind by a move take this index; one digit keeps them readable in the expected
// grids.
constexpr uint8_t Background = 8;

// Builds a one-picture archive on disk, opens it in a document and gives that document to a tool
// manager working on the secondary view. The tests set a selection or floating cells, play pointer
// steps through the tools, then read the picture, the selection and the undo stack back.
class SelectionToolTest : public ::testing::Test {
public:
    SelectionToolTest() {
        ArchiveBuilder archive;
        archive.palette("pal0", RampPalette());
        archive.image("u000", "pal0", 5, 4, EncodedDigits(StartGrid));
        archive.writeTo(folder / "ART.DAT");
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return from the
        // function and cannot be used in a constructor.
        EXPECT_EQ(document.open(folder / "ART.DAT"), "");
        tools.options().background = Background;
    }

    std::vector<std::string> grid() const { return DigitsOf(document.picture(View::Secondary)); }

    // Members are built in this order and destroyed in reverse: the application has to exist
    // before the tools create their actions, and the document and colour before the context that
    // takes them.
    QApplication& application = TestApplication();
    TempFolder folder;
    EditorDocument document;
    CurrentColour colour;
    ToolManager tools{ToolContext{document, colour, View::Secondary, [](uint8_t) {}}};
};

// Two cells of 7 floating at `at`, as a paste leaves them.
PictureSelection::Floating Sevens(QPoint at) {
    // Two cells wide and one high, so at column 5 of the picture the second 7 falls outside it.
    PixelGrid cells(2, 1, 0, {7, 7});
    cells.markDecoded();
    return {cells, at, std::nullopt};
}

// Each case gives a start state, the pointer steps and what they must leave. A case starts from a
// selection or from floating cells, not both.
TEST_F(SelectionToolTest, DragsFrameMoveAndPlaceCells) {
    struct Case {
        const char* what;
        std::optional<QRect> selected;                    // before the steps
        std::optional<PictureSelection::Floating> floats; // ... or this
        std::vector<Step> steps;
        // Getter of the tool's action, called on the manager after the steps; null leaves the
        // selection tool chosen.
        QAction* (ToolManager::*then)() const; // a tool chosen after them
        std::vector<std::string> expected;
        std::optional<QRect> selectedAfter;
        bool floatingAfter;
        int undoSteps;
    };
    // In the move by (2, 2), the block 01 over 56 lands on columns 3 and 4 of rows 3 and 4, giving
    // 01014 and 56569, and the 8s fill columns 1 and 2 of rows 1 and 2. In the move cut off at the
    // edge, 3 goes from column 4 to 5, 4 would land on column 6 and is lost, and column 4 becomes
    // 8: 01283.
    const Case cases[] = {
        {"a drag frames the cells from the press to the pointer, either way",
         std::nullopt,
         std::nullopt,
         {press(4, 3), move(3, 2), move(2, 1), release(2, 1)},
         nullptr,
         StartGrid,
         QRect(2, 1, 3, 3),
         false,
         0},
        {"a click selects nothing, not even what was selected",
         QRect(1, 1, 2, 2),
         std::nullopt,
         {press(5, 4), release(5, 4)},
         nullptr,
         StartGrid,
         std::nullopt,
         false,
         0},
        {"a drag back to its cell selects that cell",
         std::nullopt,
         std::nullopt,
         {press(3, 3), move(4, 3), move(3, 3), release(3, 3)},
         nullptr,
         StartGrid,
         QRect(3, 3, 1, 1),
         false,
         0},
        {"a frame beyond the picture keeps the cells inside it",
         std::nullopt,
         std::nullopt,
         {press(0, 0), move(9, 2), release(9, 2)},
         nullptr,
         StartGrid,
         QRect(1, 1, 5, 2),
         false,
         0},
        {"a drag inside the selection moves its cells, the background fills their place",
         QRect(1, 1, 2, 2),
         std::nullopt,
         {press(1, 1), move(2, 2), move(3, 3), release(3, 3)},
         nullptr,
         {"88234", "88789", "01014", "56569"},
         QRect(3, 3, 2, 2),
         false,
         1},
        {"moved cells beyond the picture are cut off",
         QRect(4, 1, 2, 1),
         std::nullopt,
         {press(4, 1), move(5, 1), release(5, 1)},
         nullptr,
         {"01283", "56789", "01234", "56789"},
         QRect(5, 1, 1, 1),
         false,
         1},
        {"a drag back to where it started changes nothing",
         QRect(2, 2, 2, 2),
         std::nullopt,
         {press(2, 2), move(4, 4), move(2, 2), release(2, 2)},
         nullptr,
         StartGrid,
         QRect(2, 2, 2, 2),
         false,
         0},
        {"floating cells dragged float on; a press beside them places them as one step",
         std::nullopt,
         Sevens({1, 1}),
         {press(2, 1), move(3, 2), release(3, 2), press(5, 4), release(5, 4)},
         nullptr,
         {"01234", "57789", "01234", "56789"},
         std::nullopt,
         false,
         1},
        {"floating cells stay while dragged",
         std::nullopt,
         Sevens({0, 1}),
         {press(1, 1), move(1, 3), release(1, 3)},
         nullptr,
         StartGrid,
         QRect(0, 3, 2, 1),
         true,
         0},
        {"another tool places floating cells, those beyond the picture cut off",
         std::nullopt,
         Sevens({5, 4}),
         {},
         &ToolManager::penAction,
         {"01234", "56789", "01234", "56787"},
         QRect(5, 4, 1, 1),
         false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Showing the entry again drops cells the case before left floating, but a selection can
        // outlast it, as the next test shows. A case that sets no start state should therefore
        // press outside the frame left by the one before.
        document.showEntry(View::Secondary, FindFirstEntry(document.tables(), "u000RLEi"), 1);
        document.undoStack().clear();
        PictureSelection& selection = tools.selection();
        // Chosen before the start state is set, since choosing a tool can place floating cells.
        tools.selectionAction()->trigger();
        if (c.selected)
            selection.select(View::Secondary, *c.selected);
        if (c.floats)
            selection.setFloating(View::Secondary, *c.floats);
        Play(tools, c.steps);
        if (c.then)
            (tools.*c.then)()->trigger();
        EXPECT_EQ(grid(), c.expected);
        // For cells still floating this is their whole frame, even beyond the picture: the one
        // dragged to column 0 stays QRect(0, 3, 2, 1). Once placed, the frame is cut to the
        // picture.
        EXPECT_EQ(selection.selectedCells(View::Secondary), c.selectedAfter);
        EXPECT_EQ(selection.floating(View::Secondary).has_value(), c.floatingAfter);
        // The stack was cleared after the picture was shown, so the count covers this case's steps
        // alone. It is read before the undos below.
        EXPECT_EQ(document.undoStack().count(), c.undoSteps);
        while (document.undoStack().canUndo())
            document.undo();
        EXPECT_EQ(grid(), StartGrid); // each step undoes whole
    }
}

// Showing the same entry again treats the two states differently: the selection stays, while
// floating cells are dropped without being written into the picture.
TEST_F(SelectionToolTest, ANewPictureEndsTheSelectionAndDropsWhatFloats) {
    document.showEntry(View::Secondary, FindFirstEntry(document.tables(), "u000RLEi"), 1);
    PictureSelection& selection = tools.selection();
    selection.select(View::Secondary, QRect(2, 2, 9, 9));
    EXPECT_EQ(selection.selectedCells(View::Secondary), QRect(2, 2, 4, 3)); // cut to the picture
    // The same picture decoded again (a zoom step of the primary view) keeps it.
    document.showEntry(View::Secondary, FindFirstEntry(document.tables(), "u000RLEi"), 2);
    EXPECT_EQ(selection.selectedCells(View::Secondary), QRect(2, 2, 4, 3));
    // Cells of 7 at (1, 1) would turn the first row into 77234 if they were placed, so the
    // unchanged grid below proves they were dropped.
    selection.setFloating(View::Secondary, Sevens({1, 1}));
    document.showEntry(View::Secondary, FindFirstEntry(document.tables(), "u000RLEi"), 1);
    EXPECT_FALSE(selection.floating(View::Secondary));
    EXPECT_EQ(grid(), StartGrid);
}

} // namespace
} // namespace dat::test
