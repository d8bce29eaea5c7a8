// transform, crop, autocrop and resize on small archives: what each writes, round trips
// that give the archive back byte for byte, and refusals that write nothing.
#include "CliTestSupport.h"

#include "archive/IndexLoader.h"
#include "host/FileChannel.h"
#include "image/ImageHeader.h"
#include "image/RowEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dat::test {
namespace {

// Cells are listed row by row from the top, the same order in which DecodedIndexes results are
// compared below.
PixelGrid Grid(int width, int height, std::vector<uint8_t> cells) {
    PixelGrid grid(width, height, 0, std::move(cells));
    grid.markDecoded();
    return grid;
}

// The flags 1 to 4 and the extra value 9 are distinct and not zero, so a transform that dropped or
// reordered them would be noticed when the header is read back.
std::string Image(const std::string& name4, const PixelGrid& grid) {
    return ImageChunk(name4, "p000", grid.width(), grid.height(), EncodeRows(grid), {1, 2, 3, 4}, 9);
}

// Entries: 1 p000CPal, 2 u000RLEi (3 x 2), 3 u001RLEi (1 x 4), 4 u002RLEi (4 x 1),
// 5 txt0TEXT, 6 ualsRLEi (u000's chunk again).
struct Fixture {
    // Has to stay ahead of archive: members are initialised in the order they are declared, and
    // archive's initialiser uses temp.
    TempFolder temp;
    std::string archive = (temp / "ART.DAT").string();
    std::string original;
    Fixture() {
        const std::string u000 = Image("u000", Grid(3, 2, {1, 2, 3, 4, 5, 6}));
        ArchiveBuilder builder;
        builder.palette("p000", RampPalette())
            .chunk("u000RLEi", u000)
            .chunk("u001RLEi", Image("u001", Grid(1, 4, {7, 8, 9, 10})))
            .chunk("u002RLEi", Image("u002", Grid(4, 1, {11, 12, 12, 13})))
            .chunk("txt0TEXT", "TEXT" + BigEndian32(3) + "abc");
        // u000's chunk comes directly after the palette's, so its offset is 13 plus the palette
        // chunk's size. The length is that of the whole chunk, which makes ualsRLEi a second name
        // for the same bytes.
        builder.entry("ualsRLEi", 13 + static_cast<uint32_t>(PaletteChunk(RampPalette()).size()),
                      static_cast<uint32_t>(u000.size()));
        builder.writeTo(temp / "ART.DAT");
        original = ReadWholeFile(archive);
    }
    // Opens the archive afresh on each call, so it reports what the tool has written to disk.
    // Entry numbers count from 1, the index table from 0.
    ImageHeader header(int entry) const {
        FileChannel channel;
        channel.openExisting(archive);
        Document doc;
        LoadIndex(doc, channel);
        return ReadImageHeader(channel, doc.IndexTable[static_cast<size_t>(entry - 1)].offset);
    }
};

TEST(TransformCommands, RotationsAndFlipsGiveTheArchiveBackByteForByte) {
    Fixture f;
    // The number of times each operation takes to come back to the start: four quarter turns, two
    // half turns or two flips. One fixture serves all rounds, as each round ends with the original
    // bytes.
    const std::vector<std::pair<std::string, int>> rounds = {
        {"rotate-90", 4}, {"flip-v", 2}, {"flip-h", 2}, {"rotate-180", 2}, {"rotate-270", 4}};
    for (const auto& [operation, times] : rounds) {
        for (int i = 1; i <= times; ++i) {
            ToolRun run = RunTool({"transform", f.archive, "u*", operation});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            // Without this check an operation that did nothing would pass, since the archive would
            // equal the original at the end as well.
            if (i < times) {
                EXPECT_FALSE(ReadWholeFile(f.archive) == f.original) << operation << " " << i;
            }
        }
        EXPECT_TRUE(ReadWholeFile(f.archive) == f.original) << operation << " " << times << " times";
    }
}

TEST(TransformCommands, RotateWritesTheNewSizeAndSaysWhatItWrote) {
    Fixture f;
    // The pattern takes u000 and u001 but not ualsRLEi, whose picture turns all the same because
    // it shares u000's chunk.
    ToolRun run = RunTool({"transform", f.archive, "u00[01]", "rotate-90"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "u000RLEi: 3 x 2 -> 2 x 3\nu001RLEi: 1 x 4 -> 4 x 1\nART.DAT: 2 pictures written, 0 unchanged\n");
    EXPECT_EQ(run.err, "");
    // The turn is clockwise: the left column of u000, 1 over 4, becomes the top row read from the
    // bottom, 4 then 1. Likewise u001's column 7 to 10 becomes the row 10 to 7.
    EXPECT_EQ(DecodedIndexes(f.archive, 2), (std::vector<int>{4, 1, 5, 2, 6, 3}));
    EXPECT_EQ(DecodedIndexes(f.archive, 3), (std::vector<int>{10, 9, 8, 7}));
    // Width and height change places; the flags, the extra value and the palette name have to come
    // through as Image set them.
    const ImageHeader header = f.header(2);
    EXPECT_EQ(header.width, 2);
    EXPECT_EQ(header.height, 3);
    EXPECT_EQ(header.flags, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(header.extra, 9);
    EXPECT_EQ(header.palette, "p000");
    EXPECT_EQ(DecodedIndexes(f.archive, 6), DecodedIndexes(f.archive, 2)) << "the alias follows its chunk";

    // A flip that gives the picture back writes nothing.
    const std::string before = ReadWholeFile(f.archive);
    // After the turn u001 is a single row, which turning upside down cannot change.
    ToolRun same = RunTool({"transform", f.archive, "u001", "flip-v"});
    ASSERT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "u001RLEi: 4 x 1, unchanged\nART.DAT: 0 pictures written, 1 unchanged\n");
    EXPECT_TRUE(ReadWholeFile(f.archive) == before);
}

TEST(TransformCommands, CropCountsFromOne) {
    Fixture f;
    // The arguments are X, Y, width and height. From column 2, row 1, a 2 x 2 rectangle takes 2, 3
    // out of the row 1, 2, 3 and 5, 6 out of 4, 5, 6.
    ToolRun run = RunTool({"crop", f.archive, "u000", "2", "1", "2", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(DecodedIndexes(f.archive, 2), (std::vector<int>{2, 3, 5, 6}));
    EXPECT_EQ(f.header(2).width, 2);
}

TEST(TransformCommands, AutocropCutsASpriteOutOfItsBackground) {
    TempFolder temp;
    // Pixels other than 9 lie in columns 2 to 4 and rows 2 to 3, counted from 1, so the smallest
    // rectangle around them is 3 x 2. Background inside it stays, as the result 9, 1, 9, 2, 9, 3
    // shows.
    const PixelGrid sprite =
        Grid(5, 4, {9, 9, 9, 9, 9, /**/ 9, 9, 1, 9, 9, /**/ 9, 2, 9, 3, 9, /**/ 9, 9, 9, 9, 9});
    ArchiveBuilder()
        .palette("p000", RampPalette())
        .chunk("s000RLEi", Image("s000", sprite))
        .writeTo(temp / "A.DAT");
    ToolRun run = RunTool({"autocrop", (temp / "A.DAT").string(), "s000", "--background", "9"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "s000RLEi: 5 x 4 -> 3 x 2\nA.DAT: 1 picture written, 0 unchanged\n");
    EXPECT_EQ(DecodedIndexes(temp / "A.DAT", 2), (std::vector<int>{9, 1, 9, 2, 9, 3}));
}

TEST(TransformCommands, ResizeKeepsThePictureAtTheAnchorAndFillsTheRest) {
    struct Case {
        std::vector<std::string> options;
        std::vector<int> expected; // u002 (11 12 12 13) on a 6 x 2 canvas
    };
    // The canvas has two spare columns and one spare row. Centred, that leaves one column on the
    // left and no row on top; bottom-right puts two columns and the row before the picture. An
    // anchor of left says nothing of the height, so the row is still centred and ends up below.
    // Without a fill, index 0 is used. Option values may follow a space or an equals sign.
    const Case cases[] = {
        {{}, {0, 11, 12, 12, 13, 0, 0, 0, 0, 0, 0, 0}}, // centred: the odd row goes at the bottom
        {{"--anchor", "bottom-right", "--fill", "200"},
         {200, 200, 200, 200, 200, 200, 200, 200, 11, 12, 12, 13}},
        {{"--anchor=left", "--fill=5"}, {11, 12, 12, 13, 5, 5, 5, 5, 5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        Fixture f;
        std::vector<std::string> args = {"resize", f.archive, "u002", "6", "2"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ToolRun run = RunTool(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(DecodedIndexes(f.archive, 4), c.expected) << c.options.size();
    }
}

TEST(TransformCommands, RefusalsAreOneLineAndWriteNothing) {
    struct Case {
        // The first is the command itself; the loop puts the archive's path between it and the
        // rest.
        std::vector<std::string> args; // after the archive
        int exitCode;
        std::string messagePart;
    };
    // Some cases sit just past a limit: 32768 is one more than the longest side, and 9000 x 9000
    // keeps within the side limit but makes 81000000 pixels, over the 67108864 of 8192 x 8192. An
    // empty width or height gives code 1, whereas a crop starting at 0 is a usage error, 2, since
    // X counts from 1.
    const Case cases[] = {
        {{"crop", "u000", "2", "2", "2", "2"}, 1, "reaches outside its 3 x 2 pixels"},
        {{"crop", "u000", "1", "1", "0", "2"}, 1, "would be empty"},
        {{"resize", "u000", "0", "5"}, 1, "would be empty (0 x 5 pixels)"},
        {{"resize", "u000", "32768", "1"}, 1, "larger than an image can be"},
        {{"resize", "u000", "9000", "9000"}, 1, "8192 x 8192"},
        // Every picture of the pattern or none: u002 is 4 x 1, too short to crop.
        {{"crop", "u*", "1", "1", "1", "2"}, 1, "u002RLEi: the rectangle"},
        {{"transform", "txt0TEXT", "flip-v"}, 1, "not an image"},
        {{"transform", "x*", "flip-v"}, 1, "no picture matches"},
        {{"transform", "u000", "spin"}, 2, "flip-h, flip-v"},
        {{"crop", "u000", "0", "1", "1", "1"}, 2, "X must be"},
        {{"resize", "u000", "2", "2", "--anchor", "middle"}, 2, "--anchor must be"},
        {{"autocrop", "u000"}, 2, "--background INDEX is needed"},
        {{"autocrop", "u000", "--background", "256"}, 2, "--background must be"},
    };
    for (const Case& c : cases) {
        Fixture f;
        std::vector<std::string> args = {c.args[0], f.archive};
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << " " << c.messagePart << ": " << run.err;
        EXPECT_NE(run.err.find(c.messagePart), std::string::npos) << run.err;
        EXPECT_TRUE(run.err.starts_with("dat-tool: ")) << run.err;
        // Usage errors are held to the prefix and a part of the message, not to a single line.
        if (c.exitCode == 1) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(ReadWholeFile(f.archive) == f.original) << c.messagePart;
        // A default-constructed directory iterator is the end, so this counts the folder's
        // entries. The archive is the one expected; a leftover temporary file would make it 2.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.temp.path()), {}), 1)
            << "no stray files";
    }
}

// With no pixel other than the background there is no rectangle to cut to, so the command refuses
// instead of writing a picture without pixels.
TEST(TransformCommands, AutocropOfABackgroundPictureIsRefused) {
    TempFolder temp;
    ArchiveBuilder()
        .palette("p000", RampPalette())
        .chunk("s000RLEi", Image("s000", Grid(2, 2, {4, 4, 4, 4})))
        .writeTo(temp / "A.DAT");
    const std::string before = ReadWholeFile(temp / "A.DAT");
    ToolRun run = RunTool({"autocrop", (temp / "A.DAT").string(), "s000", "--background", "4"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "dat-tool: A.DAT: s000RLEi: every pixel is background index 4: the picture would be empty; "
              "nothing was written\n");
    EXPECT_TRUE(ReadWholeFile(temp / "A.DAT") == before);
}

} // namespace
} // namespace dat::test
