// The editor's document without a window: painting steps, undo and redo of every archive
// write, its signals and its modified state.
#include "EditorFixture.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/IndexLoader.h"
#include "bitmap/BitmapWriter.h"
#include "image/RawEntries.h"
#include "ui/EditorDocument.h"

#include <QSignalSpy>

#include <functional>
#include <optional>
#include <tuple>

#include <sys/stat.h>

namespace dat::test {
namespace {

using View = EditorDocument::View;

// The rows run 1-based, so the pixel at (x, y) of u000 holds x * 10 + y: 11 at (1, 1), 54 at (5,
// 4). Tests pass these values as a cell's old colour and expect them back after undo. The write
// tests also address entries by bare number, 2 and 3, so adding or reordering entries here changes
// what they write to.
ArchiveBuilder DocumentArchive() {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.palette("pal1", RampPalette());
    archive.image("u000", "pal0", 5, 4, EncodedRows(5, 4, [](int x, int y) { return x * 10 + y; }));
    archive.image("u001", "pal0", 3, 2, EncodedRows(3, 2, [](int x, int) { return x; }));
    return archive;
}

// Tells a write in place, which keeps the inode, from one that puts a new file under the same
// name. A failed stat fails the test without stopping it and yields 0, as status starts zeroed.
uint64_t InodeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return static_cast<uint64_t>(status.st_ino);
}

class EditorDocumentTest : public ::testing::Test {
public:
    // The file has to exist before open, and a picture has to be shown before a cell is read or
    // painted. Every test therefore starts with u000 in the secondary view and nothing on the undo
    // stack from the test itself.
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
        // The old value is read just before each cell is painted, so a cell named twice reports
        // the stroke's own colour the second time: (2, 1) goes 21 to 7, then 7 to 7.
        document.beginStroke();
        for (auto [x, y] : cells)
            document.paintCells({{static_cast<uint16_t>(x), static_cast<uint16_t>(y), cell(x, y), colour}},
                                "Pen point");
    }
    // The index as a fresh load of the file reads it.
    std::vector<IndexRow> indexOnDisk() const {
        // Loads into a separate Document, so a stale table in the open one cannot hide a
        // difference.
        FileChannel file;
        file.openExisting(archivePath);
        Document loaded;
        LoadIndex(loaded, file);
        return loaded.IndexTable;
    }

    // Members are destroyed in reverse order, so the document goes before the folder holding its
    // archive.
    TempFolder folder;
    std::filesystem::path archivePath;
    EditorDocument document;
};

TEST_F(EditorDocumentTest, AStrokeIsOneStepAndCellsPassedTwiceGetTheirFirstValueBack) {
    const PixelGrid original = document.picture(View::Secondary);
    // Pixel (1, 1) goes 11 to 7, 7 to 7 and then 7 to 9 below. Merging has to keep the first old
    // value and the last new one: undo gives 11, redo gives 9.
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
    // Two steps back from 3 leave 1, not the original 22, which shows that each press became its
    // own step.
    document.undo();
    document.undo();
    EXPECT_EQ(cell(2, 2), 1);
    document.redo();
    EXPECT_EQ(cell(2, 2), 2);

    stroke({{4, 4}}, cell(4, 4)); // a press that changes nothing keeps the redo line
    EXPECT_TRUE(document.undoStack().canRedo());
    stroke({{1, 1}}, 99);
    EXPECT_FALSE(document.undoStack().canRedo());
    // Colours 1 and 2 plus the new 99; the undone 3 is gone.
    EXPECT_EQ(document.undoStack().count(), 3);

    // Undo while the stroke is still held closes it: the drag goes on as a step of its own.
    stroke({{5, 1}}, 50);
    document.undo();
    EXPECT_EQ(cell(5, 1), 51);
    // No beginStroke comes first, yet this must not join an earlier step: the next undo may take
    // back only (5, 2), leaving the 99 at (1, 1).
    document.paintCells({{5, 2, cell(5, 2), 60}}, "Pen point");
    document.undo();
    EXPECT_EQ(cell(5, 2), 52);
    EXPECT_EQ(cell(1, 1), 99);
}

TEST_F(EditorDocumentTest, KeepsAtMostItsLimitOfSteps) {
    // The colour alternates because a stroke that changes nothing adds no step, and the count
    // would then never reach the limit.
    for (int i = 0; i < EditorDocument::MaxUndoSteps + 10; ++i)
        stroke({{1, 1}}, static_cast<uint8_t>(i % 2 == 0 ? 1 : 2));
    EXPECT_EQ(document.undoStack().count(), EditorDocument::MaxUndoSteps);
}

// The archives every write is undone on: the document's own, one whose "Vers" head has
// the index searched from the end, one with a long head, the index first and bytes in no
// chunk, and one where a second entry names u000's chunk.
struct ArchiveShape {
    const char* name;
    std::function<ArchiveBuilder()> build;
};

ArchiveBuilder GapsAndIndexFirst() {
    ArchiveBuilder archive;
    archive.head(std::string(29, 'h')).placeIndex().gap("gap0");
    archive.palette("pal0", RampPalette()).gap("g1");
    archive.palette("pal1", RampPalette());
    archive.image("u000", "pal0", 5, 4, EncodedRows(5, 4, [](int x, int y) { return x * 10 + y; })).gap("g2");
    archive.image("u001", "pal0", 3, 2, EncodedRows(3, 2, [](int x, int) { return x; })).gap("tail");
    return archive;
}

ArchiveBuilder WithAlias() {
    ArchiveBuilder archive = DocumentArchive();
    const auto paletteLength = static_cast<uint32_t>(PaletteChunk(RampPalette()).size());
    const auto imageLength = static_cast<uint32_t>(
        ImageChunk("u000", "pal0", 5, 4, EncodedRows(5, 4, [](int x, int y) { return x * 10 + y; })).size());
    return archive.entry("u0a0RLEi", 13 + 2 * paletteLength, imageLength);
}

const ArchiveShape Shapes[] = {
    {"Plain", DocumentArchive},
    {"VersHead", [] { return DocumentArchive().head(std::string("Vers\0\0\0\5abcde", 13)); }},
    {"GapsAndIndexFirst", GapsAndIndexFirst},
    {"Alias", WithAlias},
};

// Each write into the archive and how it goes in: through a new file (another inode) or
// in place; and whether it moves bytes, in which case its undo and redo rewrite the file
// too, while one that keeps every byte in its place is undone and redone in place.
struct ArchiveWrite {
    const char* name;
    bool rewrites;
    bool moves;
    std::function<void(EditorDocumentTest&, EditorDocument&)> write;
};

class ArchiveWriteUndoTest : public EditorDocumentTest,
                             public ::testing::WithParamInterface<std::tuple<ArchiveShape, ArchiveWrite>> {
public:
    ArchiveWriteUndoTest() {
        std::get<0>(GetParam()).build().writeTo(archivePath);
        EXPECT_EQ(document.open(archivePath), "");
        showSecondary("u000RLEi");
    }
    // Every cell of the secondary picture for which pick gives a colour gets it, as one stroke.
    void paint(const std::function<std::optional<uint8_t>(int x, int y)>& pick) {
        document.beginStroke();
        const PixelGrid& grid = document.picture(View::Secondary);
        for (int y = 1; y <= grid.height(); ++y)
            for (int x = 1; x <= grid.width(); ++x)
                if (const std::optional<uint8_t> colour = pick(x, y))
                    document.paintCells(
                        {{static_cast<uint16_t>(x), static_cast<uint16_t>(y), cell(x, y), *colour}},
                        "Pen point");
    }
};

TEST_P(ArchiveWriteUndoTest, UndoRestoresTheFileByteForByteAndRedoWritesItAgain) {
    const ArchiveWrite& write = std::get<1>(GetParam());
    const std::string original = ReadWholeFile(archivePath);
    const std::vector<std::string> names = document.tables().EntryNames;
    const uint64_t inodeBefore = InodeOf(archivePath);
    write.write(*this, document);
    const std::string written = ReadWholeFile(archivePath);
    ASSERT_NE(written, original);
    EXPECT_EQ(InodeOf(archivePath) != inodeBefore, write.rewrites);
    ASSERT_TRUE(document.undoStack().canUndo());

    for (const bool backwards : {true, false, true}) {
        const uint64_t inode = InodeOf(archivePath);
        backwards ? document.undo() : document.redo();
        EXPECT_EQ(ReadWholeFile(archivePath), backwards ? original : written);
        EXPECT_EQ(InodeOf(archivePath) != inode, write.moves);
        EXPECT_EQ(document.tables().IndexTable, indexOnDisk());
        if (backwards) {
            EXPECT_EQ(document.tables().EntryNames, names);
        }
    }
}

std::vector<Rgb> SomeColours() {
    return {{1, 2, 3}, {250, 128, 7}};
}

const ArchiveWrite Writes[] = {
    {"SaveLonger", true, true,
     [](EditorDocumentTest& test, EditorDocument& document) {
         // 255 takes escape codes: the chunk grows and what follows it moves.
         static_cast<ArchiveWriteUndoTest&>(test).paint(
             [](int x, int y) { return (x + y) % 3 == 0 ? std::optional<uint8_t>(255) : std::nullopt; });
         document.saveSecondaryPicture(test.entry("u000RLEi"));
     }},
    {"SaveShorter", true, true,
     [](EditorDocumentTest& test, EditorDocument& document) {
         static_cast<ArchiveWriteUndoTest&>(test).paint([](int, int) { return std::optional<uint8_t>(4); });
         document.saveSecondaryPicture(test.entry("u000RLEi"));
     }},
    {"SaveSameLength", false, false,
     [](EditorDocumentTest& test, EditorDocument& document) {
         static_cast<ArchiveWriteUndoTest&>(test).paint(
             [](int x, int y) { return x == 2 && y == 3 ? std::optional<uint8_t>(77) : std::nullopt; });
         document.saveSecondaryPicture(test.entry("u000RLEi"));
     }},
    {"Add", true, true,
     [](EditorDocumentTest&, EditorDocument& document) {
         document.addPicture("n000", 1, document.picture(View::Secondary));
     }},
    {"Delete", true, true,
     [](EditorDocumentTest& test, EditorDocument& document) {
         document.deleteEntry(test.entry("u001RLEi"));
     }},
    {"Rename", false, false,
     [](EditorDocumentTest& test, EditorDocument& document) {
         document.renameEntry(test.entry("u000RLEi"), "r000");
     }},
    {"PaletteColours", false, false,
     [](EditorDocumentTest&, EditorDocument& document) {
         document.setPaletteColours(1, SomeColours(), "Import palette");
     }},
    {"PaletteField", false, false,
     [](EditorDocumentTest& test, EditorDocument& document) {
         document.setImagePalette(test.entry("u001RLEi"), 1);
     }},
    {"FlipInPlace", false, false,
     [](EditorDocumentTest& test, EditorDocument& document) {
         EXPECT_EQ(document.mirrorEntries({test.entry("u000RLEi")}), 1);
     }},
    // A picture whose coding keeps its length goes in place.
    {"ReplaceWithBitmap", false, false,
     [](EditorDocumentTest& test, EditorDocument& document) {
         const std::filesystem::path bitmap = test.folder / "new.bmp";
         std::vector<uint32_t> pixels;
         for (int i = 0; i < 6; ++i)
             pixels.push_back(RampColour(200 + i));
         WriteBitmap24(bitmap, 3, 2, pixels.data(), 3);
         EXPECT_TRUE(document.replaceWithBitmap(test.entry("u001RLEi"), bitmap, RampPalette()));
     }},
    {"DeleteSeveral", true, true,
     [](EditorDocumentTest& test, EditorDocument& document) {
         document.deleteEntries({test.entry("u001RLEi"), test.entry("pal1CPal"), test.entry("u000RLEi")});
         EXPECT_EQ(document.undoStack().undoText(), "Delete 3 entries");
     }},
    {"PaletteFieldOfSeveral", false, false,
     [](EditorDocumentTest& test, EditorDocument& document) {
         document.setImagesPalette({test.entry("u000RLEi"), test.entry("u001RLEi")}, 1);
     }},
    {"Duplicate", true, true,
     [](EditorDocumentTest& test, EditorDocument& document) {
         const int copy = document.duplicateEntry(test.entry("u001RLEi"), "d001");
         EXPECT_EQ(document.tables().EntryNames.at(static_cast<size_t>(copy)), "d001RLEi");
     }},
    {"Move", false, false,
     [](EditorDocumentTest& test, EditorDocument& document) {
         EXPECT_TRUE(document.moveEntries({test.entry("u001RLEi")}, test.entry("pal0CPal")));
     }},
    // A chunk of another length moves what follows it; one of the same length goes in place.
    {"ReplaceRawLonger", true, true,
     [](EditorDocumentTest& test, EditorDocument& document) {
         const std::filesystem::path file = test.folder / "u000.bin";
         WriteWholeFile(file, DuplicatedChunk(EntryChunkBytes(document.tables(), document.archiveFile(),
                                                              test.entry("u000RLEi"), "ART.DAT"),
                                              "u001RLEi"));
         document.replaceRaw(test.entry("u001RLEi"), file);
     }},
    {"ReplaceRawSameLength", false, false,
     [](EditorDocumentTest& test, EditorDocument& document) {
         std::string chunk =
             EntryChunkBytes(document.tables(), document.archiveFile(), test.entry("u001RLEi"), "ART.DAT");
         chunk.replace(PaletteFieldOffset, 4, "pal1");
         const std::filesystem::path file = test.folder / "u001.bin";
         WriteWholeFile(file, chunk);
         document.replaceRaw(test.entry("u001RLEi"), file);
     }},
};

INSTANTIATE_TEST_SUITE_P(EveryWrite, ArchiveWriteUndoTest,
                         ::testing::Combine(::testing::ValuesIn(Shapes), ::testing::ValuesIn(Writes)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::get<1>(param.param).name;
                         });

TEST_F(EditorDocumentTest, UndoOfAWriteRefusesAFileChangedSinceAndDropsTheStep) {
    document.setImagePalette(3, 1);
    std::string changed = ReadWholeFile(archivePath);
    // Another program writes in place, into the field the step wrote: told by the bytes
    // even where the file's time has not moved on.
    const size_t field = static_cast<size_t>(document.tables().IndexTable[3].offset + PaletteFieldOffset);
    changed[field] = static_cast<char>(changed[field] ^ 1);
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
    // This write goes below the stroke on the stack, so undo has to pass over the stroke to reach
    // it.
    document.setImagePalette(3, 1);
    const std::string written = ReadWholeFile(archivePath);
    stroke({{1, 1}}, 99);
    showSecondary("u001RLEi");
    const PixelGrid shown = document.picture(View::Secondary);
    document.undo(); // not the stroke on u000: the palette write under it
    EXPECT_EQ(document.picture(View::Secondary), shown);
    EXPECT_NE(ReadWholeFile(archivePath), written);
    // One undo used up both steps: the stroke was discarded and the palette write taken back.
    EXPECT_FALSE(document.undoStack().canUndo());
}

TEST_F(EditorDocumentTest, SignalsFireOncePerChange) {
    QSignalSpy loaded(&document, &EditorDocument::pictureLoaded);
    QSignalSpy edited(&document, &EditorDocument::cellsChanged);
    QSignalSpy written(&document, &EditorDocument::archiveWritten);
    QSignalSpy palette(&document, &EditorDocument::paletteChanged);
    QSignalSpy modified(&document, &EditorDocument::modifiedChanged);
    QSignalSpy opened(&document, &EditorDocument::archiveOpened);

    document.showEntry(View::Primary, entry("u001RLEi"), 1);
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.front().front().value<View>(), View::Primary);
    stroke({{1, 1}, {2, 1}}, 99); // one step, each of its cells announced as it is painted
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(modified.count(), 1);
    document.undo();
    document.redo();
    EXPECT_EQ(edited.count(), 4);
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
    // The first redo repaints the stroke and the second repeats the save, so picture and archive
    // agree again.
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
    // Showing another entry drops the unsaved 97 without a question; asking the user is left to
    // the window's guard.
    showSecondary("u001RLEi");
    EXPECT_FALSE(document.isModified());
}

} // namespace
} // namespace dat::test
