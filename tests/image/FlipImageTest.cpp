#include "image/FlipImage.h"

#include "RewriteTestSupport.h"
#include "host/DatError.h"

#include <gtest/gtest.h>

#include <random>

namespace dat {
namespace {

using test::ArchiveBuilder;
using test::Bytes;
using test::GridFrom;
using test::GridOf;
using test::PlainChunk;
using test::RewriteArchive;

std::string WithImage(int width, int height, const std::string& rows) {
    return ArchiveBuilder()
        .palette("pal0", test::RampPalette())
        .image("u000", "pal0", width, height, rows)
        .chunk("ccccDATA", PlainChunk("CCCC", 30))
        .build();
}

PixelGrid Mirrored(const PixelGrid& grid) {
    return GridFrom(grid.width(), grid.height(),
                    [&](int x, int y) { return grid.at(grid.width() + 1 - x, y); });
}

struct InPlaceCase {
    const char* what;
    int width;
    int height;
    std::string rows;
    std::string mirroredRows;
};

class FlipInPlace : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(FlipInPlace, ReversesTheCodesOfEachRow) {
    const InPlaceCase& c = GetParam();
    RewriteArchive file(WithImage(c.width, c.height, c.rows));
    EXPECT_EQ(FlipImage(file.doc, file.archive, file.entry(1).offset), FlipOutcome::InPlace);
    EXPECT_EQ(file.bytes(), WithImage(c.width, c.height, c.mirroredRows));
}

INSTANTIATE_TEST_SUITE_P(
    FlipImage, FlipInPlace,
    ::testing::Values(
        InPlaceCase{"LiteralGroup", 4, 1, Bytes({0, 7, 132, 1, 2, 3, 4}), Bytes({0, 7, 132, 4, 3, 2, 1})},
        InPlaceCase{"WidthSevenRow", 7, 1, Bytes({0, 10, 3, 5, 129, 9, 255, 1, 2, 3}),
                    Bytes({0, 10, 2, 3, 255, 1, 129, 9, 3, 5})},
        InPlaceCase{"RunCodeUnchanged", 5, 1, Bytes({0, 4, 5, 9}), Bytes({0, 4, 5, 9})},
        InPlaceCase{"EscapeRunUnchanged", 5, 1, Bytes({0, 4, 255, 5}), Bytes({0, 4, 255, 5})},
        InPlaceCase{"RowWithoutCodes", 3, 1, Bytes({0, 2}), Bytes({0, 2})},
        // Row lengths below 2 hold no codes; the record is its two length bytes.
        InPlaceCase{"RowOfLengthZero", 4, 2, Bytes({0, 0, 0, 7, 132, 1, 2, 3, 4}),
                    Bytes({0, 0, 0, 7, 132, 4, 3, 2, 1})},
        InPlaceCase{"RowOfLengthOne", 4, 2, Bytes({0, 7, 132, 1, 2, 3, 4, 0, 1}),
                    Bytes({0, 7, 132, 4, 3, 2, 1, 0, 1})},
        InPlaceCase{"RowsKeepTheirOrder", 4, 2, Bytes({0, 7, 132, 1, 2, 3, 4, 0, 6, 2, 8, 2, 9}),
                    Bytes({0, 7, 132, 4, 3, 2, 1, 0, 6, 2, 9, 2, 8})}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(FlipImage, FlippingTwiceGivesTheBytesBack) {
    std::mt19937 random(7);
    for (int width : {1, 2, 127, 128, 129, 300}) {
        SCOPED_TRACE("width " + std::to_string(width));
        // Runs of random lengths, some of 255, some single pixels.
        std::uniform_int_distribution<int> runLength(1, 160);
        std::uniform_int_distribution<int> index(250, 255);
        int left = 0;
        int value = 0;
        const PixelGrid grid = GridFrom(width, 5, [&](int, int) {
            if (left-- <= 0) {
                left = runLength(random) % 3 == 0 ? 0 : runLength(random);
                value = index(random);
            }
            return value;
        });
        RewriteArchive file(WithImage(width, 5, test::RowsOf(grid)));
        EXPECT_EQ(FlipImage(file.doc, file.archive, file.entry(1).offset), FlipOutcome::InPlace);
        EXPECT_TRUE(test::SamePixels(file.decoded(1), Mirrored(grid)));
        EXPECT_EQ(test::FlipNamed(file.doc, file.archive, "u000RLEi"), 1);
        EXPECT_EQ(file.bytes(), file.original);
    }
}

TEST(FlipImage, OnlyImageEntriesAreMirrored) {
    RewriteArchive file(WithImage(4, 1, Bytes({0, 7, 132, 1, 2, 3, 4})));
    EXPECT_EQ(FlipEntries(file.doc, file.archive, {}), 0);
    EXPECT_EQ(FlipEntries(file.doc, file.archive, {0}), 0);        // pal0CPal: not an image
    EXPECT_EQ(FlipEntries(file.doc, file.archive, {2, -1, 3}), 0); // ccccDATA, and no entries at all
    EXPECT_EQ(test::FlipNamed(file.doc, file.archive, ""), 0);     // "RLEi" names nothing
    EXPECT_EQ(file.bytes(), file.original);

    // An entry that is not named as an image is left alone, whatever its chunk holds.
    const std::string imageBytes = test::ImageChunk("u000", "pal0", 4, 1, Bytes({0, 7, 132, 1, 2, 3, 4}));
    RewriteArchive disguised(ArchiveBuilder().chunk("p000CPal", imageBytes).build());
    EXPECT_EQ(FlipEntries(disguised.doc, disguised.archive, {0}), 0);
    EXPECT_EQ(disguised.bytes(), disguised.original);
}

TEST(FlipImage, MirrorsEveryEntryOfTheName) {
    const std::string rows = Bytes({0, 7, 132, 1, 2, 3, 4});
    const std::string chunk = test::ImageChunk("u000", "pal0", 4, 1, rows);
    {
        // Two entries sharing one chunk mirror it twice.
        RewriteArchive file(ArchiveBuilder().chunk("u000RLEi", chunk).entry("u000RLEi", 13, 33).build());
        EXPECT_EQ(test::FlipNamed(file.doc, file.archive, "u000RLEi"), 2);
        EXPECT_EQ(file.bytes(), file.original);
    }
    RewriteArchive file(ArchiveBuilder().chunk("u000RLEi", chunk).chunk("u000RLEi", chunk).build());
    EXPECT_EQ(test::FlipNamed(file.doc, file.archive, "u000RLEi"), 2);
    const PixelGrid mirrored = GridOf({{4, 3, 2, 1}});
    EXPECT_TRUE(test::SamePixels(file.decoded(0), mirrored));
    EXPECT_TRUE(test::SamePixels(file.decoded(1), mirrored));
}

TEST(FlipImage, EveryEntryOfTheNameIsMirroredThroughTheRewrite) {
    // Both need re-encoding; each rewrite replaces the name table the name is passed from.
    const std::string chunk = test::ImageChunk("u000", "pal0", 4, 1, Bytes({0, 5, 3, 7, 2}));
    RewriteArchive file(ArchiveBuilder()
                            .chunk("u000RLEi", chunk)
                            .chunk("ccccDATA", PlainChunk("CCCC", 12))
                            .chunk("u000RLEi", chunk)
                            .build());
    EXPECT_EQ(test::FlipNamed(file.doc, file.archive, file.doc.EntryNames[0]), 2);
    RewriteArchive reopened(file.bytes());
    EXPECT_TRUE(test::SamePixels(reopened.decoded(0), GridOf({{2, 7, 7, 7}})));
    EXPECT_TRUE(test::SamePixels(reopened.decoded(2), GridOf({{2, 7, 7, 7}})));
}

TEST(FlipImage, MirrorThatSpellsTheIndexTagIsSplitDifferently) {
    // 132 120 100 110 73 mirrors in place to 132 73 110 100 120: "Indx" ahead of the index.
    RewriteArchive file(WithImage(4, 1, Bytes({0, 7, 132, 120, 100, 110, 73})));
    EXPECT_EQ(test::FlipNamed(file.doc, file.archive, "u000RLEi"), 1);
    RewriteArchive reopened(file.bytes());
    EXPECT_EQ(reopened.doc.EntryCount, 3);
    EXPECT_TRUE(test::SamePixels(reopened.decoded(1), GridOf({{73, 110, 100, 120}})));
}

TEST(FlipImage, MirrorEqualToThePictureWritesNothing) {
    // A code that reaches into the next record: the rewrite would re-encode it, though
    // the mirrored picture is the picture.
    RewriteArchive file(WithImage(2, 1, Bytes({0, 3, 2, 9})));
    const auto before = std::filesystem::last_write_time(file.path);
    EXPECT_EQ(test::FlipNamed(file.doc, file.archive, "u000RLEi"), 1);
    EXPECT_EQ(file.bytes(), file.original);
    EXPECT_EQ(std::filesystem::last_write_time(file.path), before);
}

TEST(FlipImage, EntryWhoseChunkIsNoImageIsRefused) {
    const std::string image = test::ImageChunk("u000", "pal0", 4, 1, Bytes({0, 7, 132, 1, 2, 3, 4}));
    // An image entry of the name, and one pointing at a text chunk: nothing is mirrored.
    RewriteArchive file(ArchiveBuilder()
                            .chunk("u000RLEi", image)
                            .chunk("textTEXT", PlainChunk("TEXT", 40))
                            .entry("u000RLEi", 13 + 33, 40)
                            .build());
    try {
        test::FlipNamed(file.doc, file.archive, "u000RLEi");
        FAIL() << "mirrored";
    } catch (const DatError& error) {
        EXPECT_NE(std::string(error.what()).find("is not an image"), std::string::npos) << error.what();
    }
    EXPECT_EQ(file.bytes(), file.original);
}

// Rows that reversing code by code would not mirror go through the rewrite.
struct RewrittenCase {
    const char* what;
    int width;
    std::string rows;
    PixelGrid mirrored;
};

class FlipRewritten : public ::testing::TestWithParam<RewrittenCase> {};

TEST_P(FlipRewritten, MirrorsThePixels) {
    const RewrittenCase& c = GetParam();
    RewriteArchive file(WithImage(c.width, 1, c.rows));
    EXPECT_EQ(FlipImage(file.doc, file.archive, file.entry(1).offset), FlipOutcome::Rewritten);
    RewriteArchive reopened(file.bytes());
    EXPECT_TRUE(test::SamePixels(reopened.decoded(1), c.mirrored));
    EXPECT_EQ(reopened.doc.EntryNames, file.doc.EntryNames);
    EXPECT_EQ(file.doc.IndexTable, reopened.doc.IndexTable) << "the document describes the new file";
}

INSTANTIATE_TEST_SUITE_P(
    FlipImage, FlipRewritten,
    ::testing::Values(
        // 3, 7 is a run; the lone 2 at column 4 is a single pixel; reversed, 2 would be a run.
        RewrittenCase{"SinglePixelCodes", 4, Bytes({0, 5, 3, 7, 2}), GridOf({{2, 7, 7, 7}})},
        // The group's escape run would swap its two bytes.
        RewrittenCase{"EscapeInsideAGroup", 2, Bytes({0, 6, 130, 255, 1, 4}), GridOf({{4, 255}})},
        // The run's index lies in the next record (column 3, reached by no code, becomes 0).
        RewrittenCase{"CodeReachingIntoTheNextRecord", 3, Bytes({0, 3, 2, 9}), GridOf({{0, 9, 9}})},
        // Columns 3 and 4 drawn by no code: after the mirror 1 and 2 are, as index 0.
        RewrittenCase{"PixelsNoCodeReaches", 4, Bytes({0, 4, 2, 7}), GridOf({{0, 0, 7, 7}})}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(FlipImage, RefusesWhenItCannotWrite) {
    {
        RewriteArchive file(WithImage(4, 1, Bytes({0, 7, 132, 1, 2, 3, 4})));
        file.archive.openExisting(file.path);
        EXPECT_THROW(test::FlipNamed(file.doc, file.archive, "u000RLEi"), DatError);
        EXPECT_EQ(file.bytes(), file.original);
    }
    {
        // Needs the rewrite, which a damaged archive does not allow.
        RewriteArchive file(ArchiveBuilder()
                                .image("u000", "pal0", 4, 1, Bytes({0, 5, 3, 7, 2}))
                                .entry("lostRLEi", 900, 100)
                                .build());
        try {
            test::FlipNamed(file.doc, file.archive, "u000RLEi");
            FAIL() << "mirrored";
        } catch (const DatError& error) {
            EXPECT_NE(std::string(error.what()).find("could not be mirrored"), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(file.bytes(), file.original);
        EXPECT_TRUE(file.strayFiles().empty());
    }
    Document doc;
    FileChannel closed;
    EXPECT_THROW(FlipImage(doc, closed, 13), DatError);
}

} // namespace
} // namespace dat
