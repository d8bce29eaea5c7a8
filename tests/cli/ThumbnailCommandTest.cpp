/*
 * Runs the thumbnail command and checks the size and chosen pixels of the PNG it writes. The
 * drawing tests go through Thumbnail, which expects success and hands back the loaded picture; the
 * refusal test calls RunTool itself, since there failure is expected.
 */
#include "CliTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

namespace dat::test {
namespace {

namespace fs = std::filesystem;

// The format is named because out may have an ending that tells nothing, such as .tmp. A failed
// run is recorded without ending the test.
QImage Thumbnail(const fs::path& archive, const fs::path& out, int size) {
    ToolRun run = RunTool({"thumbnail", archive.string(), out.string(), "--size", std::to_string(size)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return QImage(QString::fromStdString(out.string()), "PNG");
}

// The small archive's u000 (3 x 2) and u001 (2 x 2) two a row, each grown by a whole
// factor to fit half the size and centred in its half.
TEST(ThumbnailCommand, DrawsTheFirstPicturesWithinTheSize) {
    TempFolder temp;
    SmallArchive().writeTo(temp / "ART.DAT");
    // Any ending: the file is a PNG.
    const QImage grid = Thumbnail(temp / "ART.DAT", temp / "thumb.tmp", 64);
    ASSERT_EQ(grid.size(), QSize(64, 32));
    // Half of 64 is 32, and 32 / 3 gives a factor of 10: u000 becomes 30 x 20 with margins of 1
    // and 6. Pixel 20, 25 is then column 19 / 10 = 1, row 19 / 10 = 1, index 8.
    EXPECT_EQ(grid.pixel(1, 6), ArgbOf(RampPalette(), 5)); // u000 grown by 10, at 1, 6
    EXPECT_EQ(grid.pixel(20, 25), ArgbOf(RampPalette(), 8));
    EXPECT_EQ(grid.pixel(30, 25), 0xFFF0F0F0u); // the pixel no code reaches
    EXPECT_EQ(grid.pixel(0, 6), 0xFFF0F0F0u);
    EXPECT_EQ(grid.pixel(32, 0), ArgbOf(SecondPalette(), 9)); // u001 grown by 16
    EXPECT_EQ(grid.pixel(63, 31), ArgbOf(SecondPalette(), 10));

    struct Case {
        int size;
        QSize expected;
    };
    // Half the size is rounded down: 3 gives cells of 1 and a 2 x 1 grid, 5 gives cells of 2 and 4
    // x 2. Size 1 has no room for two cells and still yields one pixel.
    for (const Case& c : {Case{1, {1, 1}}, Case{3, {2, 1}}, Case{5, {4, 2}}}) {
        const QImage small = Thumbnail(temp / "ART.DAT", temp / "small.png", c.size);
        EXPECT_EQ(small.size(), c.expected) << c.size;
    }
}

TEST(ThumbnailCommand, APictureLargerThanTheSizeShrinks) {
    TempFolder temp;
    std::string rows;
    for (int y = 0; y < 40; ++y)
        rows += Bytes({0, 6, 40, y < 20 ? 3 : 4, 40, 9}); // left half 3 or 4, right half 9
    ArchiveBuilder()
        .palette("p000", RampPalette())
        .image("big0", "p000", 80, 40, rows)
        .writeTo(temp / "ART.DAT");
    // A lone picture gets the whole size: 80 / 16 = 5, so 40 rows become 8. The colour borders at
    // column 40 and row 20 are multiples of 5, so no thumbnail pixel straddles two colours.
    const QImage shrunk = Thumbnail(temp / "ART.DAT", temp / "t.png", 16);
    ASSERT_EQ(shrunk.size(), QSize(16, 8));
    EXPECT_EQ(shrunk.pixel(0, 0), ArgbOf(RampPalette(), 3));
    EXPECT_EQ(shrunk.pixel(7, 7), ArgbOf(RampPalette(), 4));
    EXPECT_EQ(shrunk.pixel(15, 0), ArgbOf(RampPalette(), 9));
}

TEST(ThumbnailCommand, RefusalsWriteNothing) {
    TempFolder temp;
    ArchiveBuilder().palette("p000", RampPalette()).writeTo(temp / "EMPTY.DAT");
    SmallArchive().writeTo(temp / "ART.DAT");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const std::string out = (temp / "t.png").string();
    // Exit code 1 is for an archive without pictures and for output aimed at the archive itself; a
    // missing or zero size is a usage error, 2.
    const Case cases[] = {
        {{"thumbnail", (temp / "EMPTY.DAT").string(), out, "--size", "64"}, 1},
        {{"thumbnail", (temp / "ART.DAT").string(), out}, 2},
        {{"thumbnail", (temp / "ART.DAT").string(), out, "--size", "0"}, 2},
        {{"thumbnail", (temp / "ART.DAT").string(), (temp / "ART.DAT").string(), "--size", "64"}, 1},
    };
    const std::string before = ReadWholeFile(temp / "ART.DAT");
    for (const Case& c : cases) {
        ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.size() << run.err;
        EXPECT_TRUE(run.err.starts_with("dat-tool: ")) << run.err;
        // The one-line rule is checked for code 1 alone.
        if (c.exitCode == 1) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
        EXPECT_FALSE(fs::exists(out));
    }
    EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == before);
}

} // namespace
} // namespace dat::test
