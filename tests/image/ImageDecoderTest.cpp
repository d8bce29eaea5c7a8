#include "image/ImageDecoder.h"

#include "archive/IndexLoader.h"
#include "host/DatError.h"
#include "host/FileChannel.h"
#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dat {
namespace {

using test::Bytes;

// An archive written to a temporary folder, opened and loaded as "Open DAT file" does.
struct OpenedArchive {
    explicit OpenedArchive(const test::ArchiveBuilder& builder) {
        builder.writeTo(folder / "ART.DAT");
        archive.open(folder / "ART.DAT");
        LoadIndex(doc, archive);
        LoadPalettes(doc, archive);
    }
    const IndexRow& entry(int number) const { return doc.IndexTable.at(static_cast<size_t>(number)); }
    ShownImage primary(int number) { return DecodePrimary(doc, archive, entry(number).offset, entry(number).length); }
    ShownImage secondary(int number) {
        return DecodeSecondary(doc, archive, entry(number).offset, entry(number).length);
    }

    test::TempFolder folder;
    FileChannel archive;
    Document doc;
};

std::vector<int> rowOf(const PixelGrid& grid, int y) {
    std::vector<int> row;
    for (int x = 1; x <= grid.width(); ++x)
        row.push_back(grid.at(x, y));
    return row;
}

TEST(ImageDecoder, DecodesTheThreeByTwoExample) {
    OpenedArchive opened(test::ArchiveBuilder().image("u000", "pal0", 3, 2, Bytes({0, 4, 3, 5, 0, 5, 0x82, 7, 8})));
    const ShownImage shown = opened.primary(1);
    const PixelGrid& grid = opened.doc.PrimaryPixels;
    ASSERT_EQ(grid.width(), 3);
    ASSERT_EQ(grid.height(), 2);
    EXPECT_TRUE(grid.decoded());
    EXPECT_EQ(rowOf(grid, 1), (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(rowOf(grid, 2), (std::vector<int>{7, 8, 0}));
    EXPECT_EQ(shown.image.reached, (std::vector<uint8_t>{1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(opened.doc.ImageWidth, 3);
    EXPECT_EQ(opened.doc.ImageHeight, 2);
    EXPECT_EQ(shown.image.pixels, grid);
}

TEST(ImageDecoder, HeaderBoxesShowRawTextsAndNumberForms) {
    std::string chunk = test::ImageChunk("nam1", "pal9", 1234, 0, "", {10, 0, 255, 7});
    OpenedArchive opened(test::ArchiveBuilder().chunk("u000RLEi", chunk));
    const ShownImage shown = opened.primary(1);
    const std::array<std::string, 10> expected = {"RLEi",     "00000012( 18)", "nam1",    "pal9",
                                                  "0A( 10)",  "00( 0)",        "FF( 255)", "07( 7)",
                                                  "04D2( 1234)", "0000( 0)"};
    EXPECT_EQ(shown.headerTexts, expected);
    EXPECT_EQ(NumberFormText(1234, 4), "000004D2( 1234)");
    EXPECT_EQ(NumberFormText(538, 4), "0000021A( 538)");
}

TEST(ImageDecoder, SelectsThePaletteByNamePartOrKeepsTheLastOne) {
    OpenedArchive opened(test::ArchiveBuilder()
                             .palette("AAAA", test::RampPalette())
                             .palette("BBBB", test::RampPalette())
                             .image("u000", "BBBB", 1, 1, Bytes({0, 4, 1, 3}))
                             .image("u001", "CCCC", 1, 1, Bytes({0, 4, 1, 3})));
    opened.primary(3);
    EXPECT_EQ(opened.doc.PrimaryPalette, 1);
    EXPECT_EQ(opened.doc.PrimaryPixels.paletteNumber(), 1);

    opened.doc.PrimaryPalette = 0;
    opened.secondary(4);
    EXPECT_EQ(opened.doc.PrimaryPalette, 0);
    EXPECT_EQ(opened.doc.SecondaryPixels.paletteNumber(), 0);
    EXPECT_EQ(SelectPalette(opened.doc, "AAAA", 7), 0);
    EXPECT_EQ(SelectPalette(opened.doc, "AAA", 7), 7);
}

TEST(ImageDecoder, HeightZeroDecodesToAnEmptyGrid) {
    OpenedArchive opened(test::ArchiveBuilder().image("u000", "pal0", 5, 0, ""));
    opened.primary(1);
    EXPECT_TRUE(opened.doc.PrimaryPixels.decoded());
    EXPECT_EQ(opened.doc.PrimaryPixels.width(), 5);
    EXPECT_EQ(opened.doc.PrimaryPixels.height(), 0);
    EXPECT_EQ(opened.doc.ImageHeight, 0);
}

TEST(ImageDecoder, SecondaryDecodingSetsSharedValuesAndLeavesThePrimaryGrid) {
    std::string big, small;
    for (int y = 0; y < 30; ++y)
        big += Bytes({0, 4, 20, 1});
    for (int y = 0; y < 10; ++y)
        small += Bytes({0, 4, 10, 2});
    OpenedArchive opened(test::ArchiveBuilder().image("u000", "pal0", 20, 30, big).image("u001", "pal0", 10, 10, small));
    opened.primary(1);
    const ShownImage shown = opened.secondary(2);
    EXPECT_TRUE(shown.image.reached.empty()); // every pixel reached
    EXPECT_EQ(opened.doc.ImageWidth, 10);
    EXPECT_EQ(opened.doc.ImageHeight, 10);
    EXPECT_EQ(opened.doc.PrimaryPixels.width(), 20);
    EXPECT_EQ(opened.doc.PrimaryPixels.height(), 30);
    EXPECT_EQ(opened.doc.PrimaryPixels.at(20, 30), 1);
    EXPECT_EQ(opened.doc.SecondaryPixels.at(10, 10), 2);
}

TEST(ImageDecoder, RefusesAnImageTooLargeForAViewAndChangesNothing) {
    OpenedArchive opened(test::ArchiveBuilder()
                             .image("u000", "pal0", 2, 1, Bytes({0, 4, 2, 9}))
                             .image("u001", "pal0", 30000, 30000, ""));
    opened.primary(1);
    const Document before = opened.doc;
    opened.doc.Zoom = 4;
    try {
        opened.primary(2);
        FAIL() << "no error";
    } catch (const DatError& error) {
        EXPECT_EQ(std::string(error.what()), "ART.DAT: u001RLEi: the image is 30000 x 30000 pixels at zoom 4, "
                                             "larger than the 8192 x 8192 a view can hold");
    }
    EXPECT_EQ(opened.doc.PrimaryPixels, before.PrimaryPixels);
    EXPECT_EQ(opened.doc.ImageWidth, 2);
    // 2048 x 2048 is the largest square at zoom 4.
    EXPECT_NO_THROW(CheckViewSize("x", 2048, 2048, 4));
    EXPECT_THROW(CheckViewSize("x", 2049, 2048, 4), DatError);
}

TEST(ImageDecoder, RowsClaimingMoreThanTheFileHoldsReadAsZeros) {
    // The image is the file's last chunk. Its first row claims 65535 bytes and the file
    // ends after three of them; the other 32766 rows lie wholly past the end.
    OpenedArchive opened(
        test::ArchiveBuilder().placeIndex().image("u000", "pal0", 300, 32767, Bytes({0xFF, 0xFF, 131, 5, 6})));
    const ShownImage shown = opened.primary(1);
    const PixelGrid& grid = opened.doc.PrimaryPixels;
    ASSERT_EQ(grid.height(), 32767);
    EXPECT_EQ(rowOf(grid, 1).at(0), 5);
    EXPECT_EQ(rowOf(grid, 1).at(1), 6);
    // The group's third code is a zero byte past the end: a pixel of index 0.
    const std::vector<uint8_t> firstRow(shown.image.reached.begin(), shown.image.reached.begin() + 4);
    EXPECT_EQ(firstRow, (std::vector<uint8_t>{1, 1, 1, 0}));
    int64_t reached = 0;
    for (uint8_t r : shown.image.reached)
        reached += r;
    EXPECT_EQ(reached, 3);
}

} // namespace
} // namespace dat
