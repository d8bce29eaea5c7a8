#include "image/ImageDecoder.h"

#include "archive/IndexLoader.h"
#include "host/DatError.h"
#include "host/FileChannel.h"
#include "image/RowDecoder.h"
#include "image/RowEncoder.h"
#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dat {
namespace {

using test::Bytes;

// An archive written to a temporary folder, opened and loaded as "Open DAT file" does.
struct OpenedArchive {
    // The file has to be written before it is opened, and opened before the loaders are handed the
    // channel.
    explicit OpenedArchive(const test::ArchiveBuilder& builder) {
        builder.writeTo(folder / "ART.DAT");
        archive.open(folder / "ART.DAT");
        LoadIndex(doc, archive);
        LoadPalettes(doc, archive);
    }
    const IndexRow& entry(int number) const { return doc.IndexTable.at(static_cast<size_t>(number)); }
    // Entry number decoded as a view shows it; the palette it chose is the one kept.
    ShownImage show(int number) {
        // If decoding throws, palette keeps its earlier value.
        ShownImage shown = DecodeForView(doc, archive, entry(number).offset, zoom, palette);
        palette = shown.palette;
        return shown;
    }

    // Members are destroyed in reverse order, so archive goes before the folder that holds its
    // file.
    test::TempFolder folder;
    FileChannel archive;
    Document doc;
    int zoom = 1;
    int16_t palette = 0; // shown last
};

std::vector<int> rowOf(const PixelGrid& grid, int y) {
    std::vector<int> row;
    for (int x = 1; x <= grid.width(); ++x)
        row.push_back(grid.at(x, y));
    return row;
}

TEST(ImageDecoder, DecodesTheThreeByTwoExample) {
    // Each row starts with a two-byte length that counts itself. Row 1 takes 4 bytes: a run of 3
    // pixels of index 5. Row 2 takes 5: 0x82 is 128 + 2, a group of the two pixels 7 and 8. Its
    // third pixel is never reached and stays 0.
    OpenedArchive opened(
        test::ArchiveBuilder().image("u000", "pal0", 3, 2, Bytes({0, 4, 3, 5, 0, 5, 0x82, 7, 8})));
    const ShownImage shown = opened.show(0);
    const PixelGrid& grid = shown.image.pixels;
    ASSERT_EQ(grid.width(), 3);
    ASSERT_EQ(grid.height(), 2);
    EXPECT_TRUE(grid.decoded());
    EXPECT_EQ(rowOf(grid, 1), (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(rowOf(grid, 2), (std::vector<int>{7, 8, 0}));
    EXPECT_EQ(shown.image.reached, (std::vector<uint8_t>{1, 1, 1, 1, 1, 0}));
}

TEST(ImageDecoder, HeaderBoxesShowRawTextsAndNumberForms) {
    std::string chunk = test::ImageChunk("nam1", "pal9", 1234, 0, "", {10, 0, 255, 7});
    OpenedArchive opened(test::ArchiveBuilder().chunk("u000RLEi", chunk));
    const ShownImage shown = opened.show(0);
    const std::array<std::string, 10> expected = {"RLEi",        "00000012( 18)", "nam1",     "pal9",
                                                  "0A( 10)",     "00( 0)",        "FF( 255)", "07( 7)",
                                                  "04D2( 1234)", "0000( 0)"};
    EXPECT_EQ(HeaderBoxTexts(shown.header), expected);
    EXPECT_EQ(NumberFormText(1234, 4), "000004D2( 1234)");
    EXPECT_EQ(NumberFormText(538, 4), "0000021A( 538)");
}

TEST(ImageDecoder, SelectsThePaletteByNamePartOrKeepsTheLastOne) {
    OpenedArchive opened(test::ArchiveBuilder()
                             .palette("AAAA", test::RampPalette())
                             .palette("BBBB", test::RampPalette())
                             .image("u000", "BBBB", 1, 1, Bytes({0, 4, 1, 3}))
                             .image("u001", "CCCC", 1, 1, Bytes({0, 4, 1, 3})));
    // The palettes take entries 0 and 1, so the images are entries 2 and 3.
    const ShownImage named = opened.show(2);
    EXPECT_EQ(named.palette, 1);
    EXPECT_EQ(named.image.pixels.paletteNumber(), 1);

    // A field that names no palette keeps the one shown last.
    EXPECT_EQ(opened.show(3).palette, 1);
    // Moving the last palette back to 0 shows that the unmatched name follows this value and
    // doesn't stick to 1.
    opened.palette = 0;
    const ShownImage kept = opened.show(3);
    EXPECT_EQ(kept.palette, 0);
    EXPECT_EQ(kept.image.pixels.paletteNumber(), 0);
    EXPECT_EQ(SelectPalette(opened.doc, "AAAA", 7), 0);
    // Three of the four letters are no match, so the fallback 7 comes back.
    EXPECT_EQ(SelectPalette(opened.doc, "AAA", 7), 7);
}

TEST(ImageDecoder, HeightZeroDecodesToAnEmptyGrid) {
    OpenedArchive opened(test::ArchiveBuilder().image("u000", "pal0", 5, 0, ""));
    const PixelGrid grid = opened.show(0).image.pixels;
    EXPECT_TRUE(grid.decoded());
    EXPECT_EQ(grid.width(), 5);
    EXPECT_EQ(grid.height(), 0);
}

TEST(ImageDecoder, EveryPixelReachedLeavesReachedEmpty) {
    std::string small;
    for (int y = 0; y < 10; ++y)
        small += Bytes({0, 4, 10, 2});
    OpenedArchive opened(test::ArchiveBuilder().image("u001", "pal0", 10, 10, small));
    const ShownImage shown = opened.show(0);
    // An empty vector means that no pixel was missed; flags are present only when at least one
    // was.
    EXPECT_TRUE(shown.image.reached.empty());
    EXPECT_EQ(shown.image.pixels.at(10, 10), 2);
}

TEST(ImageDecoder, RefusesAnImageTooLargeForAView) {
    OpenedArchive opened(test::ArchiveBuilder()
                             .image("u000", "pal0", 2, 1, Bytes({0, 4, 2, 9}))
                             .image("u001", "pal0", 30000, 30000, ""));
    opened.show(0);
    opened.zoom = 4;
    try {
        opened.show(1);
        FAIL() << "no error";
    } catch (const DatError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "ART.DAT: u001RLEi: the image is 30000 x 30000 pixels at zoom 4, "
                  "larger than the 8192 x 8192 a view can hold");
    }
    // 2048 x 2048 is the largest square at zoom 4.
    EXPECT_NO_THROW(CheckViewSize("x", 2048, 2048, 4));
    // 2049 * 4 is 8196, so one side past 8192 is enough to refuse.
    EXPECT_THROW(CheckViewSize("x", 2049, 2048, 4), DatError);
}

TEST(ImageDecoder, RowsClaimingMoreThanTheFileHoldsReadAsZeros) {
    // The image is the file's last chunk. Its first row claims 65535 bytes and the file
    // ends after three of them; the other 32766 rows lie wholly past the end.
    OpenedArchive opened(test::ArchiveBuilder().placeIndex().image("u000", "pal0", 300, 32767,
                                                                   Bytes({0xFF, 0xFF, 131, 5, 6})));
    // 131 is 128 + 3, a group of three pixels of which the file holds only two.
    const ShownImage shown = opened.show(0);
    const PixelGrid& grid = shown.image.pixels;
    ASSERT_EQ(grid.height(), 32767);
    EXPECT_EQ(rowOf(grid, 1).at(0), 5);
    EXPECT_EQ(rowOf(grid, 1).at(1), 6);
    // The group's third code is a zero byte past the end: a pixel of index 0.
    const std::vector<uint8_t> firstRow(shown.image.reached.begin(), shown.image.reached.begin() + 4);
    EXPECT_EQ(firstRow, (std::vector<uint8_t>{1, 1, 1, 0}));
    // Lengths read past the end are 0 and give no codes, so the whole grid has just the first
    // row's three flags set.
    int64_t reached = 0;
    for (uint8_t r : shown.image.reached)
        reached += r;
    EXPECT_EQ(reached, 3);
}

// A batch reads every image's rows into one buffer: what a larger image left in it, rows
// that run past their chunk's size field and rows past the end of the file change nothing.
TEST(ImageDecoder, ImagesDecodedThroughOneRowBufferDecodeAsAlone) {
    PixelGrid large(300, 200, 0);
    for (int y = 1; y <= 200; ++y)
        for (int x = 1; x <= 300; ++x)
            large.set(x, y, static_cast<uint8_t>((x * 7 + y * 13 + x * y) % 251));
    std::string understated =
        test::ImageChunk("u001", "pal0", 4, 2, Bytes({0, 6, 2, 9, 2, 8}) + Bytes({0, 4, 4, 7}));
    understated[7] = static_cast<char>(understated[7] - 3); // the size field leaves out the last row
    OpenedArchive opened(test::ArchiveBuilder()
                             .image("u000", "pal0", 300, 200, EncodeRows(large))
                             .chunk("u001RLEi", understated)
                             .placeIndex()
                             .image("u002", "pal0", 6, 3, Bytes({0, 9, 131, 1, 2})));
    RowBuffer rows;
    for (int entry : {0, 1, 2, 1, 0, 2}) {
        const DecodedImage alone = DecodeImage(opened.archive, opened.entry(entry).offset);
        const DecodedImage batched = DecodeImage(opened.archive, opened.entry(entry).offset, 0, &rows);
        EXPECT_TRUE(batched.pixels == alone.pixels) << "entry " << entry;
        EXPECT_EQ(batched.reached, alone.reached) << "entry " << entry;
    }
    EXPECT_EQ(DecodeImage(opened.archive, opened.entry(1).offset).pixels.at(4, 2), 7);
}

} // namespace
} // namespace dat
