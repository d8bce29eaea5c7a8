/*
 * Applies grid transforms to pictures inside an archive and checks the result on disk.
 * TransformPictures takes entry numbers and a function from grid to grid, and reports the sizes
 * before and after for each distinct chunk. Its FileChange lets WriteChange undo and redo the
 * write. The change is all or nothing: when a transform throws or an entry is no image, the error
 * names the entry and the file keeps its bytes.
 */
#include "image/PictureTransforms.h"

#include "RewriteTestSupport.h"
#include "archive/EntryLookup.h"
#include "host/DatError.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

using test::ArchiveBuilder;
using test::GridFrom;
using test::RewriteArchive;

// The formula gives the ten cells distinct values, 11 to 15 and 21 to 25, so a turn in the wrong
// direction or a mirrored result cannot compare equal.
const PixelGrid& Wide() {
    static const PixelGrid grid = GridFrom(5, 2, [](int x, int y) { return x + 10 * y; });
    return grid;
}

// Entries: 0 pal0CPal, 1 aaaaRLEi (5 x 2), 2 alisRLEi (aaaa's chunk), 3 ccccDATA,
// 4 bbbbRLEi (2 x 3).
std::string Archive() {
    // The chunk is kept in a variable because the alias entry needs its exact size; its offset is
    // 13, where the palette chunk starts, plus that palette chunk's length.
    const std::string image = test::ImageChunk("aaaa", "pal0", 5, 2, test::RowsOf(Wide()));
    return ArchiveBuilder()
        .palette("pal0", test::RampPalette())
        .chunk("aaaaRLEi", image)
        .entry("alisRLEi", 13 + static_cast<uint32_t>(test::PaletteChunk(test::RampPalette()).size()),
               static_cast<uint32_t>(image.size()))
        .chunk("ccccDATA", test::PlainChunk("CCCC", 20))
        .image("bbbb", "pal0", 2, 3, test::RowsOf(GridFrom(2, 3, [](int x, int) { return x; })))
        .build();
}

TEST(PictureTransforms, ASharedChunkTurnsOnceAndTheRecordUndoesTheWrite) {
    RewriteArchive file(Archive());
    FileChange record;
    const std::vector<TransformedPicture> done = TransformPictures(
        file.doc, file.archive, {1, 2}, TurnTransform(GridTurn::Rotate90), RealFileOps(), &record);
    ASSERT_EQ(done.size(), 1u) << "two entries of one chunk";
    EXPECT_EQ(done[0].entry, 1);
    EXPECT_EQ((std::array{done[0].oldWidth, done[0].oldHeight, done[0].newWidth, done[0].newHeight}),
              (std::array{5, 2, 2, 5}));
    EXPECT_TRUE(done[0].changed);
    EXPECT_TRUE(test::SamePixels(file.decoded(1), TurnGrid(Wide(), GridTurn::Rotate90)));
    // Both index rows must still agree after the write, or the alias would point at the old place
    // or length.
    EXPECT_EQ(file.entry(2), file.entry(1));

    const std::string turned = file.bytes();
    WriteChange(file.archive, record, true);
    EXPECT_TRUE(file.bytes() == file.original) << "undone byte for byte";
    WriteChange(file.archive, record, false);
    EXPECT_TRUE(file.bytes() == turned) << "redone byte for byte";
}

TEST(PictureTransforms, ARefusalOfOnePictureWritesNone) {
    RewriteArchive file(Archive());
    // The limit of 3 lies between the two widths: aaaa is 5 wide and turns, bbbb is 2 wide and
    // throws.
    const PictureTransform refuseNarrow = [](const PixelGrid& grid) {
        if (grid.width() < 3)
            throw DatError("too narrow");
        return TurnGrid(grid, GridTurn::Rotate90);
    };
    // aaaa would turn; bbbb refuses, or the DATA entry is no image.
    const std::pair<std::vector<int>, std::string> cases[] = {
        {{1, 4}, "ART.DAT: bbbbRLEi: too narrow; nothing was written"},
        {{1, 3}, "ART.DAT: ccccDATA is not an image (its chunk is not tagged \"RLEi\"); nothing was written"},
    };
    // In both cases the good picture comes first in the list, so its transform must not reach the
    // file before the second entry is refused.
    for (const auto& [entries, message] : cases) {
        try {
            TransformPictures(file.doc, file.archive, entries, refuseNarrow);
            // ADD_FAILURE lets the loop go on to the byte comparison and the next case, where FAIL
            // would leave the test.
            ADD_FAILURE() << message;
        } catch (const DatError& error) {
            EXPECT_EQ(error.what(), message);
        }
        EXPECT_TRUE(file.bytes() == file.original);
    }
    try {
        // A width of 2 from column 5 needs columns 5 and 6, and the picture ends at column 5.
        TransformPictures(file.doc, file.archive, {1}, CropTransform({5, 1, 2, 1}));
        FAIL() << "cropped";
    } catch (const DatError& error) {
        EXPECT_STREQ(error.what(),
                     "ART.DAT: aaaaRLEi: the rectangle of 2 x 1 pixels at 5, 1 reaches outside its "
                     "5 x 2 pixels; nothing was written");
    }
    EXPECT_TRUE(file.bytes() == file.original);
    EXPECT_TRUE(file.strayFiles().empty());
}

} // namespace
} // namespace dat
