#include "bitmap/PaletteFileIndexes.h"

#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

// The palette the indexes go into: colours 0 and 1 are the same grey.
Palette TargetPalette() {
    Palette palette = test::RampPalette();
    palette[1] = palette[0];
    return palette;
}

struct IndexCase {
    const char* what;
    std::vector<uint8_t> indexes;
    std::vector<std::pair<int, Rgb>> fileColoursChanged; // from the palette's own colours
    size_t tableSize;
    bool keepIndexes;
    std::vector<uint8_t> expected;
    int matched;
};

class IndexesIntoPalette : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexesIntoPalette, KeepsIndexesWhoseColoursAgreeAndMatchesTheOthers) {
    const IndexCase& c = GetParam();
    const Palette palette = TargetPalette();
    std::vector<Rgb> fileColours(palette.begin(), palette.begin() + static_cast<long>(c.tableSize));
    for (const auto& [index, colour] : c.fileColoursChanged)
        fileColours[static_cast<size_t>(index)] = colour;
    std::vector<uint8_t> indexes = c.indexes;
    const IndexMatchCount count = PutIndexesIntoPalette(indexes, fileColours, palette, c.keepIndexes);
    EXPECT_EQ(indexes, c.expected);
    EXPECT_EQ(count.matched, c.matched);
    EXPECT_EQ(count.used, 3);
}

const Rgb Colour9 = test::RampPalette()[9];
const Rgb Colour200 = test::RampPalette()[200];

INSTANTIATE_TEST_SUITE_P(
    PaletteFileIndexes, IndexesIntoPalette,
    ::testing::Values(
        // Index 1 is kept, though palette colour 0 is the same: an agreeing index is its own.
        IndexCase{"TableAgreeing", {1, 5, 5, 7}, {}, 256, false, {1, 5, 5, 7}, 0},
        // Index 5 names colour 9 in the file, 7 colour 200; index 1 agrees and stays.
        IndexCase{"OnlyIndexesOfOtherColoursAreMatched",
                  {1, 5, 5, 7},
                  {{5, Colour9}, {7, Colour200}},
                  256,
                  false,
                  {1, 9, 9, 200},
                  2},
        IndexCase{"IndexesThePictureDoesNotUseCountForNothing",
                  {1, 5, 7},
                  {{100, Colour9}},
                  256,
                  false,
                  {1, 5, 7},
                  0},
        // Index 7 lies past a table of 6 colours: there is no colour to match.
        IndexCase{"IndexPastTheTableStays", {1, 5, 7}, {{5, Colour9}}, 6, false, {1, 9, 7}, 1},
        IndexCase{
            "KeepIndexesKeepsThemAll", {1, 5, 7}, {{5, Colour9}, {7, Colour200}}, 256, true, {1, 5, 7}, 0}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(PaletteFileIndexes, TransparentIndexesTakeTheIndexGivenAndAreNotMatched) {
    const Palette palette = TargetPalette();
    std::vector<Rgb> fileColours(palette.begin(), palette.end());
    fileColours[5] = Colour9;
    fileColours[7] = Colour200;
    std::bitset<256> transparent;
    transparent.set(7);
    std::vector<uint8_t> indexes{1, 5, 7};
    const IndexMatchCount count =
        PutIndexesIntoPalette(indexes, fileColours, palette, false, transparent, 250);
    EXPECT_EQ(indexes, (std::vector<uint8_t>{1, 9, 250}));
    EXPECT_EQ(count.used, 2);
    EXPECT_EQ(count.matched, 1);

    // Without a transparent index to give, the file's transparency means nothing.
    indexes = {1, 5, 7};
    PutIndexesIntoPalette(indexes, fileColours, palette, false, transparent);
    EXPECT_EQ(indexes, (std::vector<uint8_t>{1, 9, 200}));
}

} // namespace
} // namespace dat
