/*
 * Changes palettes in an archive on disk and compares whole files before and after. A PaletteRemap
 * carries two separate parts, an order for the palette's colour records and a map for the pixels
 * of the pictures using it. The write fills a FileChange, which WriteChange then applies backwards
 * (true) or forwards (false). Adding a palette goes through the same kind of record.
 */
#include "image/PaletteRemap.h"

#include "RewriteTestSupport.h"
#include "image/NewPalette.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

using test::ArchiveBuilder;
using test::RewriteArchive;

// A grid of width x (cells.size() / width) from its cells, row by row.
PixelGrid Grid(int width, std::vector<int> cells) {
    const int height = static_cast<int>(cells.size()) / width;
    // GridFrom counts x and y from 1, hence both subtractions: with a width of 3, cell (1, 2) is
    // cells[3].
    return test::GridFrom(width, height,
                          [&](int x, int y) { return cells[static_cast<size_t>((y - 1) * width + x - 1)]; });
}

// Both pictures use index 2 but just the first uses 255, so swapping those two must rewrite both
// chunks.
std::string TwoPictures() {
    const PixelGrid a = Grid(3, {1, 2, 2, 255, 1, 3});
    const PixelGrid b = Grid(2, {2, 2});
    return ArchiveBuilder()
        .palette("pal0", test::RampPalette())
        .image("aaaa", "pal0", 3, 2, test::RowsOf(a))
        .image("bbbb", "pal0", 2, 1, test::RowsOf(b))
        .build();
}

// What the editor keeps for undo: one record of the whole change, taken back byte for byte.
TEST(PaletteRemap, OneRecordTakesTheWholeChangeBackAndDoesItAgain) {
    RewriteArchive file(TwoPictures());
    PaletteRemap remap;
    remap.recordOrder = SwapOrder(2, 255);
    remap.pixelMap = RemapOf(*remap.recordOrder);
    FileChange record;
    const RemapOutcome outcome = RemapPalette(file.doc, file.archive, remap, RealFileOps(), &record);
    EXPECT_TRUE(outcome.written);
    // These are entry numbers; entry 0 is the palette itself.
    EXPECT_EQ(outcome.remapped, (std::vector<int>{1, 2}));
    EXPECT_TRUE(test::SamePixels(file.decoded(1), Grid(3, {1, 255, 255, 2, 1, 3})));
    EXPECT_EQ(file.doc.PaletteRGB[0][255], test::RampPalette()[2]) << "the document has the new palette";
    const std::string written = file.bytes();

    WriteChange(file.archive, record, true);
    EXPECT_TRUE(file.bytes() == file.original);
    WriteChange(file.archive, record, false);
    EXPECT_TRUE(file.bytes() == written);
}

TEST(PaletteRemap, AChangeThatChangesNothingWritesNothing) {
    RewriteArchive file(TwoPictures());
    PaletteRemap remap;
    // Swapping an entry with itself gives the identity order, so the palette's bytes have nothing
    // to change either.
    remap.recordOrder = SwapOrder(7, 7);
    remap.pixelMap = SwapOrder(100, 101); // no picture uses either
    FileChange record;
    EXPECT_FALSE(RemapPalette(file.doc, file.archive, remap, RealFileOps(), &record).written);
    EXPECT_TRUE(record.empty());
    EXPECT_TRUE(file.bytes() == file.original);
}

TEST(NewPalette, AddingOneIsOneRecordedStepAndItBecomesTheLastPalette) {
    RewriteArchive file(TwoPictures());
    const Rgb colours[] = {{1, 2, 3}, {4, 5, 6}};
    FileChange record;
    const std::string chunk = PaletteChunkWithColours(file.doc, file.archive, colours);
    // The result is the palette's number counted among palettes from 0, not its entry number:
    // three entries already precede it.
    EXPECT_EQ(AddPalette(file.doc, file.archive, "pal1CPal", chunk, RealFileOps(), &record), 1);
    EXPECT_EQ(file.doc.PaletteRGB[1][1], (Rgb{4, 5, 6}));
    EXPECT_TRUE(chunk.substr(0, 22) == file.original.substr(13, 22)) << "the first palette's head";
    WriteChange(file.archive, record, true);
    EXPECT_TRUE(file.bytes() == file.original);
}

} // namespace
} // namespace dat
