// Chains of archive writes undone and redone in odd orders (several back, a new write over
// undone ones, redo past the end): after every step the file is byte for byte the version
// its place in the undo stack stands for, and the document's index is the file's.
#include "EditorFixture.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "host/DatError.h"
#include "ui/EditorDocument.h"

#include <random>

namespace dat::test {
namespace {

using View = EditorDocument::View;

// 0: plain; 1: a "Vers" head; 2: a long head, the index first and bytes in no chunk;
// 3: a second entry naming u000's chunk.
ArchiveBuilder Base(int shape) {
    ArchiveBuilder archive;
    // The length is given because the text holds zero bytes: 4 letters, 4 bytes and 5 more letters
    // make 13. Without it the string would end at the first zero, after "Vers".
    if (shape == 1)
        archive.head(std::string("Vers\0\0\0\5abcde", 13));
    if (shape == 2)
        archive.head(std::string(29, 'h')).placeIndex().gap("gap0");
    archive.palette("pal0", RampPalette());
    if (shape == 2)
        archive.gap("g1");
    archive.palette("pal1", RampPalette());
    // Each cell gets a value of its own, since y stays below 10, so a cell written to the wrong
    // place shows in the bytes.
    archive.image("u000", "pal0", 5, 4, EncodedRows(5, 4, [](int x, int y) { return x * 10 + y; }));
    if (shape == 2)
        archive.gap("g2");
    archive.image("u001", "pal0", 3, 2, EncodedRows(3, 2, [](int x, int) { return x; }));
    archive.image("u002", "pal1", 4, 3, EncodedRows(4, 3, [](int x, int y) { return x + y; }));
    if (shape == 2)
        archive.gap("tail");
    // The entry has to give u000's place and length by hand, so both are worked out from chunks
    // built again only to be measured. The picture built here must stay the same as the one added
    // above as u000, or the length no longer fits.
    if (shape == 3) {
        const auto paletteLength = static_cast<uint32_t>(PaletteChunk(RampPalette()).size());
        const auto imageLength = static_cast<uint32_t>(
            ImageChunk("u000", "pal0", 5, 4, EncodedRows(5, 4, [](int x, int y) { return x * 10 + y; }))
                .size());
        // Past the 13 bytes ahead of the chunks and the two palettes, the next chunk is u000. A
        // third chunk put before u000 would need its length added here.
        archive.entry("u0a0RLEi", 13 + 2 * paletteLength, imageLength);
    }
    return archive;
}

// The parameter is the seed of the random steps.
class UndoChainTest : public ::testing::TestWithParam<int> {};

TEST_P(UndoChainTest, EveryPlaceInTheStackIsItsVersionOfTheFile) {
    TestApplication();
    // Each shape has a folder, a document and an undo stack of its own, so no shape starts from
    // what another left.
    for (int shape = 0; shape < 4; ++shape) {
        TempFolder folder;
        const std::filesystem::path path = folder / "ART.DAT";
        Base(shape).writeTo(path);
        EditorDocument document;
        ASSERT_EQ(document.open(path), "");
        // Looks the name up in the tables as they are at the call: adding and deleting may move an
        // entry, so its number is not kept from step to step.
        auto entry = [&](const std::string& name) { return FindFirstEntry(document.tables(), name); };
        document.showEntry(View::Secondary, entry("u000RLEi"), 1);
        // Shapes stay below 10, so no two runs share a seed: parameter 3 with shape 2 gives 32.
        std::mt19937 random(static_cast<unsigned>(GetParam() * 10 + shape));
        // states[i] is the whole file as it was with the undo stack at index i; states[0] is the
        // untouched archive.
        std::vector<std::string> states{ReadWholeFile(path)};
        std::string log;
        int added = 0;
        // To be called after a step was added. The resize drops the versions of undone steps that
        // the new one replaced: with five versions and the stack undone to index 2, a write brings
        // it to 3, four versions stay, and the last is overwritten.
        auto record = [&] {
            states.resize(static_cast<size_t>(document.undoStack().index()) + 1);
            states.back() = ReadWholeFile(path);
        };
        for (int step = 0; step < 40; ++step) {
            // Eight values of twelve edit, two undo and two redo, so the stack tends to grow but
            // is often walked back.
            const int op = static_cast<int>(random() % 12);
            const int before = document.undoStack().index();
            try {
                switch (op) {
                case 0:
                case 1: { // paint then save u000
                    // Starts a new stroke, so that this point does not merge into the step of an
                    // earlier one.
                    document.beginStroke();
                    const PixelGrid& grid = document.picture(View::Secondary);
                    const int x = 1 + static_cast<int>(random() % static_cast<unsigned>(grid.width()));
                    const int y = 1 + static_cast<int>(random() % static_cast<unsigned>(grid.height()));
                    const uint8_t colour = static_cast<uint8_t>(random() % 2 ? 255 : random() % 200);
                    document.paintCells(
                        {{static_cast<uint16_t>(x), static_cast<uint16_t>(y), grid.at(x, y), colour}},
                        "Pen point");
                    document.endStroke();
                    // Painting and saving are two steps. The painted one leaves the file alone but
                    // takes an index, so its version is recorded before the save moves on;
                    // otherwise states would hold an empty or outdated string there.
                    if (document.undoStack().index() != before)
                        record();
                    document.saveSecondaryPicture(entry("u000RLEi"));
                    log += "save ";
                    break;
                }
                case 2:
                    // The counter is not turned back by undo, so a name is not used twice: n100,
                    // n101 and so on.
                    document.addPicture("n" + std::to_string(100 + added++), 1,
                                        document.picture(View::Secondary));
                    log += "add ";
                    break;
                case 3:
                    if (int e = FindFirstEntry(document.tables(), "u001RLEi"); e >= 0) {
                        document.deleteEntry(e);
                        log += "delete ";
                    } else if (int e2 = FindFirstEntry(document.tables(), "r001RLEi"); e2 >= 0) {
                        document.deleteEntry(e2);
                        log += "delete-r ";
                    }
                    break;
                case 4:
                    // The name goes to and fro between u002 and r002. While it is r002, the
                    // palette and mirror steps below find no u002RLEi and do nothing.
                    if (int e = FindFirstEntry(document.tables(), "u002RLEi"); e >= 0) {
                        document.renameEntry(e, "r002");
                        log += "rename ";
                    } else if (int e2 = FindFirstEntry(document.tables(), "r002RLEi"); e2 >= 0) {
                        document.renameEntry(e2, "u002");
                        log += "rename-back ";
                    }
                    break;
                case 5:
                    document.setPaletteColours(static_cast<int>(random() % 2),
                                               {{static_cast<uint8_t>(random()), 2, 3}}, "Import palette");
                    log += "colours ";
                    break;
                case 6:
                    if (int e = FindFirstEntry(document.tables(), "u002RLEi"); e >= 0) {
                        // Half the draws may name the palette already in use; that adds no step,
                        // and the index stays.
                        document.setImagePalette(e, static_cast<int>(random() % 2));
                        log += "palfield ";
                    }
                    break;
                case 7:
                    if (int e = FindFirstEntry(document.tables(), "u002RLEi"); e >= 0) {
                        document.mirrorEntries({e});
                        log += "flip ";
                    }
                    break;
                case 8:
                case 9: {
                    // One to three at once, which may be more than there are steps left; the check
                    // below then still holds the file to the index reached.
                    const int count = 1 + static_cast<int>(random() % 3);
                    for (int i = 0; i < count; ++i)
                        document.undo();
                    log += "undo" + std::to_string(count) + " ";
                    break;
                }
                case 10:
                case 11: {
                    const int count = 1 + static_cast<int>(random() % 3);
                    for (int i = 0; i < count; ++i)
                        document.redo();
                    log += "redo" + std::to_string(count) + " ";
                    break;
                }
                }
            } catch (const DatError& error) {
                log += std::string("(refused: ") + error.what() + ") ";
            }
            const int index = document.undoStack().index();
            // An edit that left the index alone made no step, so there is no version to record.
            // Undo and redo record nothing either: they must lead back to a version already held.
            if (op < 8) {
                if (index != before)
                    record();
            } else {
                // Keeps the next check from reading past the end of states.
                ASSERT_LT(static_cast<size_t>(index), states.size()) << log;
                ASSERT_TRUE(ReadWholeFile(path) == states[static_cast<size_t>(index)])
                    << "shape " << shape << " index " << index << ": " << log;
            }
            // The file is read again from disk into separate tables, so that an index in memory
            // that drifted from the file shows at the very step that caused it.
            FileChannel file;
            file.openExisting(path);
            Document loaded;
            LoadIndex(loaded, file);
            ASSERT_TRUE(document.tables().IndexTable == loaded.IndexTable)
                << "shape " << shape << " index: " << log;
            ASSERT_TRUE(document.tables().EntryNames == loaded.EntryNames)
                << "shape " << shape << " names: " << log;
        }
        // All the way back: the file as it was first.
        while (document.undoStack().canUndo())
            document.undo();
        EXPECT_TRUE(ReadWholeFile(path) == states.front()) << "shape " << shape << " final: " << log;
    }
}

// Twelve seeds, 0 to 11, with four shapes of 40 steps each.
INSTANTIATE_TEST_SUITE_P(Seeds, UndoChainTest, ::testing::Range(0, 12));

} // namespace
} // namespace dat::test
