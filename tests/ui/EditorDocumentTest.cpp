// The editor's document without a window: painting steps, undo and redo of every archive
// write, its signals and its modified state.
#include "EditorFixture.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "bitmap/BitmapWriter.h"
#include "ui/EditorDocument.h"

#include <QSignalSpy>

#include <functional>

#include <sys/stat.h>

namespace dat::test {
namespace {

using View = EditorDocument::View;

ArchiveBuilder DocumentArchive() {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.palette("pal1", RampPalette());
    archive.image("u000", "pal0", 5, 4, EncodedRows(5, 4, [](int x, int y) { return x * 10 + y; }));
    archive.image("u001", "pal0", 3, 2, EncodedRows(3, 2, [](int x, int) { return x; }));
    return archive;
}

uint64_t InodeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return static_cast<uint64_t>(status.st_ino);
}

class EditorDocumentTest : public ::testing::Test {
public:
    EditorDocumentTest() {
        TestApplication();
        archivePath = folder / "ART.DAT";
        DocumentArchive().writeTo(archivePath);
        EXPECT_EQ(document.open(archivePath), "");
        showSecondary("u000RLEi");
    }

    int entry(const std::string& name) const { return FindFirstEntry(document.tables(), name); }
    void showSecondary(const std::string& name) { document.showEntry(View::Secondary, entry(name), 1); }
    uint8_t cell(int x, int y) const { return document.picture(View::Secondary).at(x, y); }
    // One press and its drag: every cell set to colour.
    void stroke(std::initializer_list<std::pair<int, int>> cells, uint8_t colour) {
        document.beginStroke();
        for (auto [x, y] : cells)
            document.paintCells({{static_cast<uint16_t>(x), static_cast<uint16_t>(y), cell(x, y), colour}},
                                "Pen point");
    }
    // The index as a fresh load of the file reads it.
    std::vector<IndexRow> indexOnDisk() const {
        FileChannel file;
        file.openExisting(archivePath);
        Document loaded;
        LoadIndex(loaded, file);
        return loaded.IndexTable;
    }

    TempFolder folder;
    std::filesystem::path archivePath;
    EditorDocument document;
};

TEST_F(EditorDocumentTest, AStrokeIsOneStepAndCellsPassedTwiceGetTheirFirstValueBack) {
    const PixelGrid original = document.picture(View::Secondary);
    stroke({{1, 1}, {2, 1}, {2, 1}, {3, 2}, {1, 1}}, 7);
    document.paintCells({{1, 1, 7, 9}}, "Pen point"); // the same pixel again in the same drag
    const PixelGrid painted = document.picture(View::Secondary);
    EXPECT_EQ(document.undoStack().count(), 1);

    document.undo();
    EXPECT_EQ(document.picture(View::Secondary), original);
    document.redo();
    EXPECT_EQ(document.picture(View::Secondary), painted);
    EXPECT_EQ(cell(1, 1), 9);
}

TEST_F(EditorDocumentTest, StepsUndoInTurnAndOnlyARealEditDropsTheUndoneOnes) {
    for (uint8_t colour : std::initializer_list<uint8_t>{1, 2, 3})
        stroke({{2, 2}}, colour);
    document.undo();
    document.undo();
    EXPECT_EQ(cell(2, 2), 1);
    document.redo();
    EXPECT_EQ(cell(2, 2), 2);

    stroke({{4, 4}}, cell(4, 4)); // a press that changes nothing keeps the redo line
    EXPECT_TRUE(document.undoStack().canRedo());
    stroke({{1, 1}}, 99);
    EXPECT_FALSE(document.undoStack().canRedo());
    EXPECT_EQ(document.undoStack().count(), 3);

    // Undo while the stroke is still held closes it: the drag goes on as a step of its own.
    stroke({{5, 1}}, 50);
    document.undo();
    EXPECT_EQ(cell(5, 1), 51);
    document.paintCells({{5, 2, cell(5, 2), 60}}, "Pen point");
    document.undo();
    EXPECT_EQ(cell(5, 2), 52);
    EXPECT_EQ(cell(1, 1), 99);
}

TEST_F(EditorDocumentTest, KeepsAtMostItsLimitOfSteps) {
    for (int i = 0; i < EditorDocument::MaxUndoSteps + 10; ++i)
        stroke({{1, 1}}, static_cast<uint8_t>(i % 2 == 0 ? 1 : 2));
    EXPECT_EQ(document.undoStack().count(), EditorDocument::MaxUndoSteps);
}

// Each write into the archive, with how it went in: undo puts the earlier bytes back the
// same way, redo the written ones.
struct ArchiveWrite {
    const char* name;
    bool rewrites; // through a new file (another inode) rather than in place
    std::function<void(EditorDocumentTest&, EditorDocument&)> write;
};

class ArchiveWriteUndoTest : public EditorDocumentTest, public ::testing::WithParamInterface<ArchiveWrite> {};

TEST_P(ArchiveWriteUndoTest, UndoRestoresTheFileByteForByteAndRedoWritesItAgain) {
    const std::string original = ReadWholeFile(archivePath);
    const uint64_t inodeBefore = InodeOf(archivePath);
    GetParam().write(*this, document);
    const std::string written = ReadWholeFile(archivePath);
    ASSERT_NE(written, original);
    EXPECT_EQ(InodeOf(archivePath) != inodeBefore, GetParam().rewrites);
    ASSERT_TRUE(document.undoStack().canUndo());

    const uint64_t inodeWritten = InodeOf(archivePath);
    document.undo();
    EXPECT_EQ(ReadWholeFile(archivePath), original);
    EXPECT_EQ(InodeOf(archivePath) != inodeWritten, GetParam().rewrites);
    EXPECT_EQ(document.tables().IndexTable, indexOnDisk());
    document.redo();
    EXPECT_EQ(ReadWholeFile(archivePath), written);
    EXPECT_EQ(document.tables().IndexTable, indexOnDisk());
    document.undo();
    EXPECT_EQ(ReadWholeFile(archivePath), original);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWrite, ArchiveWriteUndoTest,
    ::testing::Values(ArchiveWrite{"SaveImage", true,
                                   [](EditorDocumentTest&, EditorDocument& document) {
                                       document.beginStroke();
                                       // 255 takes escape codes: the chunk grows and the entries after it
                                       // move.
                                       document.paintCells({{1, 1, 11, 255}, {5, 4, 54, 255}}, "Pen point");
                                       document.saveSecondaryPicture(2);
                                   }},
                      ArchiveWrite{"FlipInPlace", false,
                                   [](EditorDocumentTest&, EditorDocument& document) {
                                       EXPECT_EQ(document.mirrorEntries({2}), 1);
                                   }},
                      ArchiveWrite{"PaletteField", false,
                                   [](EditorDocumentTest&, EditorDocument& document) {
                                       document.setImagePalette(3, 1);
                                   }},
                      // A picture whose coding keeps its length goes in place.
                      ArchiveWrite{"ReplaceWithBitmap", false,
                                   [](EditorDocumentTest& test, EditorDocument& document) {
                                       const std::filesystem::path bitmap = test.folder / "new.bmp";
                                       std::vector<uint32_t> pixels;
                                       for (int i = 0; i < 6; ++i)
                                           pixels.push_back(RampColour(200 + i));
                                       WriteBitmap24(bitmap, 3, 2, pixels.data(), 3);
                                       EXPECT_TRUE(document.replaceWithBitmap(3, bitmap, RampPalette()));
                                   }}),
    [](const ::testing::TestParamInfo<ArchiveWrite>& written) { return std::string(written.param.name); });

TEST_F(EditorDocumentTest, UndoOfAWriteRefusesAFileChangedSinceAndDropsTheStep) {
    document.setImagePalette(3, 1);
    std::string changed = ReadWholeFile(archivePath);
    changed[0] = static_cast<char>(changed[0] ^ 1); // another program writes in place
    WriteWholeFile(archivePath, changed);
    QSignalSpy failed(&document, &EditorDocument::writeFailed);
    document.undo();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.front().front().toString().contains("changed"))
        << failed.front().front().toString().toStdString();
    EXPECT_EQ(ReadWholeFile(archivePath), changed);
    EXPECT_FALSE(document.undoStack().canUndo());
    EXPECT_FALSE(document.undoStack().canRedo());
}

TEST_F(EditorDocumentTest, EditsOfAPictureNoLongerShownArePassedOverByUndo) {
    document.setImagePalette(3, 1);
    const std::string written = ReadWholeFile(archivePath);
    stroke({{1, 1}}, 99);
    showSecondary("u001RLEi");
    const PixelGrid shown = document.picture(View::Secondary);
    document.undo(); // not the stroke on u000: the palette write under it
    EXPECT_EQ(document.picture(View::Secondary), shown);
    EXPECT_NE(ReadWholeFile(archivePath), written);
    EXPECT_FALSE(document.undoStack().canUndo());
}

TEST_F(EditorDocumentTest, SignalsFireOncePerChange) {
    QSignalSpy loaded(&document, &EditorDocument::pictureLoaded);
    QSignalSpy edited(&document, &EditorDocument::pictureEdited);
    QSignalSpy written(&document, &EditorDocument::archiveWritten);
    QSignalSpy palette(&document, &EditorDocument::paletteChanged);
    QSignalSpy modified(&document, &EditorDocument::modifiedChanged);
    QSignalSpy opened(&document, &EditorDocument::archiveOpened);

    document.showEntry(View::Primary, entry("u001RLEi"), 1);
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.front().front().value<View>(), View::Primary);
    stroke({{1, 1}, {2, 1}}, 99);
    EXPECT_EQ(edited.count(), 0); // the window draws its own strokes
    EXPECT_EQ(modified.count(), 1);
    document.undo();
    document.redo();
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(modified.count(), 3);
    document.setImagePalette(3, 1);
    document.undo();
    EXPECT_EQ(palette.count(), 2);
    EXPECT_EQ(palette.back().front().toInt(), 3);
    document.saveSecondaryPicture(2);
    document.undo();
    EXPECT_EQ(written.count(), 2);
    EXPECT_EQ(document.open(archivePath), "");
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(loaded.count(), 1);
}

TEST_F(EditorDocumentTest, ModifiedFollowsEditsSavesUndoAndLoading) {
    EXPECT_FALSE(document.isModified());
    stroke({{1, 1}}, 99);
    EXPECT_TRUE(document.isModified());
    document.saveSecondaryPicture(2);
    EXPECT_FALSE(document.isModified());
    document.undo(); // the save taken back: the archive no longer holds the edit
    EXPECT_TRUE(document.isModified());
    document.undo();
    EXPECT_FALSE(document.isModified());
    document.redo();
    document.redo();
    EXPECT_FALSE(document.isModified());
    stroke({{2, 1}}, 98);
    EXPECT_TRUE(document.isModified());
    document.undo(); // back to what was saved
    EXPECT_FALSE(document.isModified());
    stroke({{3, 1}}, 97);
    document.setImagePalette(3, 1); // other writes do not save the picture
    EXPECT_TRUE(document.isModified());
    showSecondary("u001RLEi");
    EXPECT_FALSE(document.isModified());
}

} // namespace
} // namespace dat::test
