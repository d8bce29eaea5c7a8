// The undo commands on a document without a window: a pixel edit paints when pushed and
// merges with the steps of its stroke; an archive write is made by its first redo, kept
// only when it changed something, and replayed only onto the file it left.
#include "EditorFixture.h"

#include "archive/EntryLookup.h"
#include "host/DatError.h"
#include "ui/EditorDocument.h"
#include "ui/commands/PixelEditCommand.h"

#include <QSignalSpy>

#include <functional>
#include <string>

namespace dat::test {
namespace {

using View = EditorDocument::View;

class UndoCommandsTest : public ::testing::Test {
public:
    UndoCommandsTest() {
        TestApplication();
        archivePath = folder / "ART.DAT";
        ArchiveBuilder archive;
        archive.palette("pal0", RampPalette());
        archive.palette("pal1", RampPalette());
        archive.image("u000", "pal0", 5, 4, EncodedRows(5, 4, [](int x, int y) { return x * 10 + y; }));
        archive.writeTo(archivePath);
        fresh();
        original = document.picture(View::Secondary);
    }

    // The archive opened anew with its picture in the secondary view, and no steps.
    void fresh() {
        document.undoStack().clear();
        ASSERT_EQ(document.open(archivePath), "");
        document.showEntry(View::Secondary, picture(), 1);
    }

    int picture() const { return FindFirstEntry(document.tables(), "u000RLEi"); }
    uint8_t cell(int x, int y) const { return document.picture(View::Secondary).at(x, y); }
    EditorDocument::CellChange change(int x, int y, uint8_t colour) const {
        return {static_cast<uint16_t>(x), static_cast<uint16_t>(y), cell(x, y), colour};
    }
    TempFolder folder;
    std::filesystem::path archivePath;
    EditorDocument document;
    PixelGrid original;
};

TEST_F(UndoCommandsTest, APushedPixelEditSetsItsCellsAndEveryChangeIsAnnouncedByItsRectangle) {
    QSignalSpy changed(&document, &EditorDocument::cellsChanged);
    // (9, 9) lies beyond the 5 x 4 picture: passed over, and out of the rectangle.
    document.undoStack().push(
        new PixelEditCommand(document, "Pen point", 1, {change(2, 1, 90), change(4, 3, 80), {9, 9, 0, 70}}));
    EXPECT_EQ(cell(2, 1), 90);
    EXPECT_EQ(cell(4, 3), 80);
    const QRect cells(QPoint(2, 1), QPoint(4, 3));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.back().at(0).value<View>(), View::Secondary);
    EXPECT_EQ(changed.back().at(1).toRect(), cells);

    document.undo();
    EXPECT_EQ(document.picture(View::Secondary), original);
    document.redo();
    EXPECT_EQ(cell(4, 3), 80);
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(1).at(1).toRect(), cells);
    EXPECT_EQ(changed.at(2).at(1).toRect(), cells);
}

// Scripts of presses ('P'), painted cells ('d', each the next cell of the picture),
// endStroke ('E', after a fill or a replacement), undo ('U') and a write ('W'): how many
// steps they leave, each undone at once, with the picture unmodified after the last.
TEST_F(UndoCommandsTest, StepsOfAStrokeMergeIntoOneAndEveryPressStartsAnother) {
    struct Case {
        const char* name;
        const char* script;
        int steps;
    };
    const Case cases[] = {
        {"a press and its drag", "Pddd", 1},
        {"two presses", "PddPd", 2},
        {"a press that paints nothing", "PdPPd", 2},
        {"a drag after a replacement", "PdEd", 2},
        {"a drag that goes on after undo", "PdPdUd", 2},
        {"a write between", "PdWd", 3},
        {"cells painted before any press", "ddPd", 2},
    };
    for (const Case& c : cases) {
        fresh();
        int painted = 0;
        int palette = 0;
        for (const char* op = c.script; *op; ++op) {
            switch (*op) {
            case 'P':
                document.beginStroke();
                break;
            case 'd': {
                const int x = painted % 5 + 1;
                const int y = painted / 5 + 1;
                ++painted;
                ASSERT_TRUE(document.paintCells({change(x, y, 200)}, "Pen point")) << c.name;
                break;
            }
            case 'E':
                document.endStroke();
                break;
            case 'U':
                document.undo();
                break;
            case 'W':
                palette = 1 - palette;
                document.setImagePalette(picture(), palette);
                break;
            }
        }
        EXPECT_EQ(document.undoStack().index(), c.steps) << c.name;
        for (int step = 0; step < c.steps; ++step)
            ASSERT_TRUE(document.undo()) << c.name;
        EXPECT_EQ(document.picture(View::Secondary), original) << c.name;
        EXPECT_FALSE(document.isModified()) << c.name;
    }
}

// A write that throws or writes what is there already is no step: the steps below stay
// as they were, and the file too.
TEST_F(UndoCommandsTest, AWriteThatThrowsOrChangesNothingLeavesNoStep) {
    struct Case {
        const char* name;
        std::function<void(UndoCommandsTest&)> write;
        bool throws;
    };
    const Case cases[] = {
        {"into an entry that is no picture",
         [](UndoCommandsTest& test) { test.document.saveSecondaryPicture(0); }, true},
        {"the palette the picture names",
         [](UndoCommandsTest& test) { test.document.setImagePalette(test.picture(), 0); }, false},
    };
    for (const Case& c : cases) {
        fresh();
        document.beginStroke();
        document.paintCells({change(1, 1, 99)}, "Pen point");
        const std::string before = ReadWholeFile(archivePath);
        QSignalSpy written(&document, &EditorDocument::archiveWritten);
        if (c.throws)
            EXPECT_THROW(c.write(*this), DatError) << c.name;
        else
            c.write(*this);
        EXPECT_EQ(ReadWholeFile(archivePath), before) << c.name;
        EXPECT_EQ(written.count(), 0) << c.name;
        EXPECT_EQ(document.undoStack().count(), 1) << c.name;
        EXPECT_EQ(document.undoStack().undoText(), "Pen point") << c.name;
        EXPECT_TRUE(document.isModified()) << c.name;
    }
}

// Another program changes the file after an undo: the redo is refused, said so once, and
// the step dropped, for a write made in place and one made through a new file alike.
TEST_F(UndoCommandsTest, RedoOfAWriteRefusesAFileChangedSinceAndDropsTheStep) {
    struct Case {
        const char* name;
        std::function<void(UndoCommandsTest&)> write;
    };
    const Case cases[] = {
        {"in place", [](UndoCommandsTest& test) { test.document.setImagePalette(test.picture(), 1); }},
        {"through a new file",
         [](UndoCommandsTest& test) {
             test.document.addPicture("n000", 0, test.document.picture(View::Secondary));
         }},
    };
    for (const Case& c : cases) {
        fresh();
        c.write(*this);
        ASSERT_TRUE(document.undo()) << c.name;
        const std::string changed = ReadWholeFile(archivePath) + "more";
        WriteWholeFile(archivePath, changed);

        QSignalSpy failed(&document, &EditorDocument::writeFailed);
        QSignalSpy written(&document, &EditorDocument::archiveWritten);
        QSignalSpy palette(&document, &EditorDocument::paletteChanged);
        EXPECT_FALSE(document.redo()) << c.name;
        EXPECT_EQ(failed.count(), 1) << c.name;
        EXPECT_EQ(written.count() + palette.count(), 0) << c.name;
        EXPECT_EQ(ReadWholeFile(archivePath), changed) << c.name;
        EXPECT_FALSE(document.undoStack().canRedo()) << c.name;
        WriteWholeFile(archivePath, changed.substr(0, changed.size() - 4));
    }
}

} // namespace
} // namespace dat::test
