/*
 * Runs the dat-tool commands that draw files from an archive and reads their output back, mainly
 * with QImage. Expected colours come from ArgbOf and the test palettes, so one check covers both
 * the decoded index and the chosen palette. Later tests turn to what is left out or refused:
 * ClaimingArchive makes many entries that share one chunk and claim a given size, and the tests
 * count warnings and files, some also with --strict. The last ones check that the archive and
 * files already present stay as they were.
 */
#include "CliTestSupport.h"

#include "bitmap/IndexedBitmapWriter.h"

#include <QImage>
#include <gtest/gtest.h>

#include <set>

namespace dat::test {
namespace {

// Drawn in a view where no code of the image reaches a pixel.
constexpr uint32_t ViewBackground = 0xFFF0F0F0;
// The collage canvas where no tile lies.
constexpr uint32_t White = 0xFFFFFFFF;

// Gives a null image, of size 0 x 0, when the file cannot be read.
QImage ReadBack(const std::filesystem::path& path) {
    return QImage(QString::fromStdString(path.string()));
}

// Exports u000 to both kinds of file and expects the same pixels. QImage counts from 0, so (2, 1)
// is the last pixel, which the codes of the second row stop short of.
TEST(ExportCommand, DrawsThePrimaryViewInBmpAndPng) {
    TempFolder temp;
    SmallArchive().writeTo(temp / "ART.DAT");
    for (const char* file : {"u000.png", "u000.bmp"}) {
        ToolRun run = RunTool({"export", (temp / "ART.DAT").string(), "u000", (temp / file).string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        QImage image = ReadBack(temp / file);
        ASSERT_EQ(image.size(), QSize(3, 2)) << file;
        const Palette ramp = RampPalette();
        EXPECT_EQ(image.pixel(0, 0), ArgbOf(ramp, 5));
        EXPECT_EQ(image.pixel(2, 0), ArgbOf(ramp, 5));
        EXPECT_EQ(image.pixel(0, 1), ArgbOf(ramp, 7));
        EXPECT_EQ(image.pixel(1, 1), ArgbOf(ramp, 8));
        EXPECT_EQ(image.pixel(2, 1), ViewBackground) << "no code reaches it";
    }
    // The bitmap is a 24-bit file, as "Replace Image with bmp" reads back.
    EXPECT_EQ(ReadWholeFile(temp / "u000.bmp")[28], 24);

    // The palette is chosen by the image's palette field.
    ASSERT_EQ(RunTool({"export", (temp / "ART.DAT").string(), "u001", (temp / "u001.png").string()}).exitCode,
              0);
    EXPECT_EQ(ReadBack(temp / "u001.png").pixel(0, 1), ArgbOf(SecondPalette(), 10));
}

TEST(ExportCommand, IndexedFilesHoldTheIndexesAndThePalette) {
    TempFolder temp;
    SmallArchive().writeTo(temp / "ART.DAT");
    for (const char* file : {"i.png", "i.bmp"}) {
        ToolRun run =
            RunTool({"export", (temp / "ART.DAT").string(), "u001RLEi", (temp / file).string(), "--indexed"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        QImage image = ReadBack(temp / file);
        // pixelIndex and color need an indexed image, so the format is checked first.
        ASSERT_EQ(image.format(), QImage::Format_Indexed8) << file;
        EXPECT_EQ(image.pixelIndex(0, 0), 9);
        EXPECT_EQ(image.pixelIndex(1, 1), 10);
        ASSERT_EQ(image.colorCount(), 256);
        // Of these only 9 occurs in u001: the whole palette is written, not just the colours in
        // use.
        for (int c : {0, 9, 200, 255})
            EXPECT_EQ(image.color(c), ArgbOf(SecondPalette(), c)) << file << " colour " << c;
    }
    // Pixels no code reaches are index 0; zoom applies to the indexes too.
    ToolRun run = RunTool({"export", (temp / "ART.DAT").string(), "u000", (temp / "z.png").string(),
                           "--indexed", "--zoom", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    QImage zoomed = ReadBack(temp / "z.png");
    ASSERT_EQ(zoomed.size(), QSize(6, 4));
    // (3, 3) halves to (1, 1), index 8; (5, 3) halves to (2, 1), which no code reaches.
    EXPECT_EQ(zoomed.pixelIndex(3, 3), 8);
    EXPECT_EQ(zoomed.pixelIndex(5, 3), 0);
}

// The indexed bitmap is written row by row from the decoded image; its bytes are those
// of the bitmap writer given the zoomed indexes at once.
TEST(ExportCommand, IndexedBitmapIsTheZoomedIndexesWithTheImagesPalette) {
    TempFolder temp;
    SmallArchive().writeTo(temp / "ART.DAT");
    const std::vector<std::vector<uint8_t>> rows = {{5, 5, 5}, {7, 8, 0}}; // u000, unreached pixel 0
    // The rows are 3, 6 and 9 bytes wide, none a multiple of four, so each zoom also covers the
    // padding of bitmap rows.
    for (int zoom : {1, 2, 3}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        const auto out = temp / ("z" + std::to_string(zoom) + ".bmp");
        ToolRun run = RunTool({"export", (temp / "ART.DAT").string(), "u000", out.string(), "--indexed",
                               "--zoom", std::to_string(zoom)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<uint8_t> zoomed;
        // Dividing by the zoom finds the source pixel: at zoom 3, x = 5 comes from column 1.
        for (int y = 0; y < 2 * zoom; ++y)
            for (int x = 0; x < 3 * zoom; ++x)
                zoomed.push_back(rows[static_cast<size_t>(y / zoom)][static_cast<size_t>(x / zoom)]);
        std::string expected;
        IndexedBitmapWriter writer(
            3 * zoom, 2 * zoom, RampPalette(), [&](int64_t offset, std::span<const uint8_t> piece) {
                // Pieces arrive with their offsets, so the buffer is grown to the end of a piece
                // before the piece is copied in; it does not shrink when one lies further forward.
                expected.resize(std::max(expected.size(), static_cast<size_t>(offset) + piece.size()));
                std::copy(piece.begin(), piece.end(), expected.begin() + offset);
            });
        for (int y = 0; y < 2 * zoom; ++y)
            writer.addRow(zoomed.data() + y * 3 * zoom);
        writer.finish();
        EXPECT_TRUE(ReadWholeFile(out) == expected);
    }
}

// Dividing a coordinate by 4 gives the source pixel: (4, 4) and (7, 7) are opposite corners of the
// square of (1, 1), (3, 4) belongs to (0, 1) and (8, 4) to (2, 1), which no code reaches.
TEST(ExportCommand, ZoomFourMakesEveryPixelAFourByFourSquare) {
    TempFolder temp;
    SmallArchive().writeTo(temp / "ART.DAT");
    ToolRun run =
        RunTool({"export", (temp / "ART.DAT").string(), "u000", (temp / "z.bmp").string(), "--zoom", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    QImage image = ReadBack(temp / "z.bmp");
    ASSERT_EQ(image.size(), QSize(12, 8));
    EXPECT_EQ(image.pixel(7, 7), ArgbOf(RampPalette(), 8));
    EXPECT_EQ(image.pixel(4, 4), ArgbOf(RampPalette(), 8));
    EXPECT_EQ(image.pixel(3, 4), ArgbOf(RampPalette(), 7));
    EXPECT_EQ(image.pixel(8, 4), ViewBackground);

    // Zoom goes as far as the editor's last step.
    ASSERT_EQ(
        RunTool({"export", (temp / "ART.DAT").string(), "u000", (temp / "z.png").string(), "--zoom", "32"})
            .exitCode,
        0);
    EXPECT_EQ(ReadBack(temp / "z.png").size(), QSize(96, 64));
}

// Two entries called u000RLEi would give the same file name, and another entry's name holds
// characters unfit for one. The second u000RLEi gets -2, and each unfit character becomes an
// underscore.
TEST(ExportAllCommand, NamesFilesAfterEntriesWithoutOverwriting) {
    TempFolder temp;
    // The last name is eight bytes: a, a slash, b, the byte 1 and RLEi. Left as it is, the slash
    // would lead into a folder.
    SmallArchive()
        .image("u000", "p000", 1, 1, Bytes({0, 4, 1, 3}))
        .chunk(std::string("a/b\x01RLEi"), ImageChunk("ab__", "p000", 1, 1, Bytes({0, 4, 1, 4})))
        .writeTo(temp / "ART.DAT");
    ToolRun run =
        RunTool({"export-all", (temp / "ART.DAT").string(), (temp / "out").string(), "--format", "png"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp / "out"))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"u000RLEi.png", "u001RLEi.png", "u000RLEi-2.png", "a_b_RLEi.png",
                                            "manifest.json"}));
    EXPECT_EQ(ReadBack(temp / "out" / "u000RLEi.png").size(), QSize(3, 2))
        << "the first keeps the plain name";
    EXPECT_EQ(ReadBack(temp / "out" / "u000RLEi-2.png").size(), QSize(1, 1));
    // Paths are printed in index order, and the manifest is not among them.
    EXPECT_EQ(run.out, (temp / "out" / "u000RLEi.png").string() + "\n" +
                           (temp / "out" / "u001RLEi.png").string() + "\n" +
                           (temp / "out" / "u000RLEi-2.png").string() + "\n" +
                           (temp / "out" / "a_b_RLEi.png").string() + "\n");
}

TEST(CollageCommand, PlacesEachTileBesideTheOneBeforeAndRowsOfSixteen) {
    TempFolder temp;
    SmallArchive().writeTo(temp / "ART.DAT");
    const std::string archive = (temp / "ART.DAT").string();
    const uint32_t u000 = ArgbOf(RampPalette(), 5);
    const uint32_t u001 = ArgbOf(SecondPalette(), 9);

    // All images: u000 (3 x 2) at (0, 0), u001 (2 x 2) right of it at (3, 0).
    ASSERT_EQ(RunTool({"collage", archive, (temp / "all.bmp").string()}).exitCode, 0);
    QImage all = ReadBack(temp / "all.bmp");
    ASSERT_EQ(all.size(), QSize(960, 800));
    EXPECT_EQ(all.pixel(2, 0), u000);
    EXPECT_EQ(all.pixel(3, 0), u001);
    EXPECT_EQ(all.pixel(4, 0), u001);
    // u001 covers x 3 and 4, and u000 is two rows high, so (5, 0) and (0, 2) are the first canvas
    // pixels beyond them.
    EXPECT_EQ(all.pixel(5, 0), White);
    EXPECT_EQ(all.pixel(0, 2), White);

    // Named images in the given order, at zoom 2; the 17th tile starts row 1.
    std::vector<std::string> args{"collage", archive, (temp / "named.bmp").string(), "u001"};
    // u001 is tile 0 and these are tiles 1 to 16, so the last one opens row 1.
    for (int k = 1; k <= 16; ++k)
        args.push_back("u000");
    args.insert(args.end(), {"--zoom", "2"});
    ASSERT_EQ(RunTool(args).exitCode, 0);
    QImage named = ReadBack(temp / "named.bmp");
    EXPECT_EQ(named.pixel(3, 3), ArgbOf(SecondPalette(), 10));
    EXPECT_EQ(named.pixel(6, 0), u000) << "tile 1 at 6 x 1";
    EXPECT_EQ(named.pixel(90, 0), u000) << "tile 15 at 6 x 15";
    EXPECT_EQ(named.pixel(0, 4), u000) << "tile 16 at (0, 4 x 1)";
    // Tile 16 is alone in its row and 6 pixels wide, so the canvas shows from x = 6.
    EXPECT_EQ(named.pixel(6, 4), White);
}

// Entries that claim large pictures: the work follows the canvas and the bytes present.
ArchiveBuilder ClaimingArchive(int count, int width, int height, const std::string& rows) {
    ArchiveBuilder builder = SmallArchive();
    builder.chunk("hugeRLEi", ImageChunk("huge", "p000", width, height, rows));
    // Built once only to learn where the chunk lies; the entries added below bring no chunks, so
    // its offset stays.
    const std::string once = builder.build();
    // A chunk is its type, its length, 18 bytes of image header that start with the name, and the
    // rows. Searching for type, length and name together finds the chunk and not the entry name
    // hugeRLEi in the index.
    const auto offset = static_cast<uint32_t>(
        once.find("RLEi" + BigEndian32(static_cast<uint32_t>(18 + rows.size())) + "huge"));
    // Starts at 1 since the chunk itself has brought the first entry. 26 is 8 bytes of type and
    // length plus the 18 of the header.
    for (int k = 1; k < count; ++k)
        builder.entry("hugeRLEi", offset, static_cast<uint32_t>(26 + rows.size()));
    return builder;
}

// Covers two reasons to leave a tile out. Missing rows bring a warning for each entry, while
// pictures that find no room share a single line. With --strict the missing rows become a failure
// and no file is made.
TEST(CollageCommand, LeavesOutWhatFitsNowhereOrIsNotThere) {
    TempFolder temp;
    // 200 entries claiming 8192 x 8192 pixels whose rows the file does not hold.
    ClaimingArchive(200, 8192, 8192, "").writeTo(temp / "ART.DAT");
    ToolRun claims = RunTool({"collage", (temp / "ART.DAT").string(), (temp / "c.bmp").string()});
    EXPECT_EQ(claims.exitCode, 0) << claims.err;
    EXPECT_EQ(std::count(claims.err.begin(), claims.err.end(), '\n'), 200) << "one warning each";
    EXPECT_NE(claims.err.find("hugeRLEi claims 8192 rows"), std::string::npos) << claims.err;
    EXPECT_EQ(ReadBack(temp / "c.bmp").pixel(2, 0), ArgbOf(RampPalette(), 5)) << "the others are drawn";
    ToolRun strict = RunTool({"collage", (temp / "ART.DAT").string(), (temp / "s.bmp").string(), "--strict"});
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(temp / "s.bmp"));

    // 100 entries of 500 x 500 pixels that are there: one fits, the rest are named once.
    std::string fullRows;
    // Length 10 counts itself and four codes: 128 + 128 + 128 + 116 = 500 pixels of index 3, so
    // these rows are complete.
    for (int y = 0; y < 500; ++y)
        fullRows += Bytes({0, 10, 128, 3, 128, 3, 128, 3, 116, 3});
    ClaimingArchive(100, 500, 500, fullRows).writeTo(temp / "ART.DAT");
    ToolRun big = RunTool({"collage", (temp / "ART.DAT").string(), (temp / "b.bmp").string()});
    EXPECT_EQ(big.exitCode, 0) << big.err;
    // u000 and u001 take x 0 to 4, so the first picture ends at 505; another beside it would reach
    // 1005 on a canvas 960 wide.
    EXPECT_EQ(std::count(big.err.begin(), big.err.end(), '\n'), 1) << big.err;
    EXPECT_NE(big.err.find("99 pictures do not fit on the 960 x 800 canvas: hugeRLEi, "), std::string::npos)
        << big.err;
    QImage canvas = ReadBack(temp / "b.bmp");
    EXPECT_EQ(canvas.pixel(5 + 499, 499), ArgbOf(RampPalette(), 3))
        << "the first tile, right of u000 and u001";
}

// Mixes two kinds of picture that cannot be written with two pictures that can, and expects the
// latter on disk all the same. With --strict the command fails with one line and does not leave a
// folder.
TEST(ExportAllCommand, LeavesOutPicturesThatCannotBeWritten) {
    TempFolder temp;
    // 20 entries whose rows the file does not hold, and one larger than a view that is there.
    std::string emptyRows;
    // A record of length 2 is a row without codes. The image tall thus has all of its 8193 rows
    // and is left out for its size, not for missing data.
    for (int y = 0; y < 8193; ++y)
        emptyRows += Bytes({0, 2});
    ClaimingArchive(20, 8192, 8192, "")
        .image("tall", "p000", 8192, 8193, emptyRows)
        .writeTo(temp / "ART.DAT");
    ToolRun run = RunTool({"export-all", (temp / "ART.DAT").string(), (temp / "out").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 21) << run.err;
    EXPECT_NE(run.err.find("hugeRLEi claims 8192 rows, but its chunk holds"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("tallRLEi: the image is 8192 x 8193 pixels at zoom 1"), std::string::npos)
        << run.err;
    EXPECT_TRUE(std::filesystem::exists(temp / "out" / "u000RLEi.bmp"));
    EXPECT_TRUE(std::filesystem::exists(temp / "out" / "u001RLEi.bmp"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp / "out"), {}), 3)
        << "two pictures and the manifest";

    ToolRun strict =
        RunTool({"export-all", (temp / "ART.DAT").string(), (temp / "strict").string(), "--strict"});
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_EQ(std::count(strict.err.begin(), strict.err.end(), '\n'), 1) << strict.err;
    EXPECT_FALSE(std::filesystem::exists(temp / "strict"));
}

TEST(ExportAllCommand, LeavesOutPicturesFarLargerThanTheirRowsCanCover) {
    // Rows may stop short of the width, but a picture is not drawn as more than 512 pixels
    // a byte of its rows: a blank row 1024 wide may be an empty record, one 1025 wide not.
    const auto rows = [](int height, const std::string& row) {
        std::string all;
        for (int y = 0; y < height; ++y)
            all += row;
        return all;
    };
    const std::string empty = Bytes({0, 2});
    TempFolder temp;
    // Pixels for each byte of rows: huge 8192 / 2 = 4096, thin 8192 / 4 = 2048, wide 1025 / 2 =
    // 512.5 and blnk 1024 / 2 = 512. Only blnk stays within the limit.
    ClaimingArchive(3, 8192, 8192, rows(8192, empty)) // one chunk, three entries
        .image("thin", "p000", 8192, 8192, rows(8192, Bytes({0, 4, 128, 3})))
        .image("wide", "p000", 1025, 64, rows(64, empty))
        .image("blnk", "p000", 1024, 64, rows(64, empty))
        .writeTo(temp / "ART.DAT");
    ToolRun run = RunTool({"export-all", (temp / "ART.DAT").string(), (temp / "out").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Three for huge, whose entries are warned of one by one although they share a chunk, and one
    // each for thin and wide.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 5) << "one warning each";
    for (const char* reason :
         {"hugeRLEi claims 8192 x 8192 pixels, far more than the 16384 bytes of its rows",
          "thinRLEi claims 8192 x 8192 pixels", "wideRLEi claims 1025 x 64 pixels"})
        EXPECT_NE(run.err.find(reason), std::string::npos) << reason << "\n" << run.err;
    std::set<std::string> written;
    uintmax_t bytes = 0;
    for (const auto& file : std::filesystem::directory_iterator(temp / "out")) {
        written.insert(file.path().filename().string());
        bytes += file.file_size();
    }
    EXPECT_EQ(written,
              (std::set<std::string>{"u000RLEi.bmp", "u001RLEi.bmp", "blnkRLEi.bmp", "manifest.json"}));
    // 1024 x 64 pixels at 3 bytes are 196608 bytes, while a single picture of 8192 x 8192 would be
    // about 200 million.
    EXPECT_LT(bytes, 300'000u) << "the blank picture's 1024 x 64 pixels, and little else";

    ToolRun strict =
        RunTool({"export-all", (temp / "ART.DAT").string(), (temp / "strict").string(), "--strict"});
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_NE(strict.err.find("hugeRLEi claims 8192 x 8192 pixels"), std::string::npos) << strict.err;
    EXPECT_FALSE(std::filesystem::exists(temp / "strict"));
}

// A collage with no tile on it is a failure: nothing is written and the reason is one line.
TEST(CollageCommand, EveryTileLeftOutWritesNothing) {
    TempFolder temp;
    // huge's rows are not there; wide is wider than the canvas.
    ClaimingArchive(3, 8192, 8192, "").image("wide", "p000", 961, 1, Bytes({0, 2})).writeTo(temp / "ART.DAT");
    const std::string archive = (temp / "ART.DAT").string();
    // The first list names one picture, the second two that are left out for different reasons;
    // both must end in a single line.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"collage", archive, (temp / "c.bmp").string(), "huge"},
          {"collage", archive, (temp / "c.bmp").string(), "huge", "wide"}}) {
        ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.rfind("dat-tool: ART.DAT: no picture goes on the collage, ", 0), 0u) << run.err;
        EXPECT_FALSE(std::filesystem::exists(temp / "c.bmp"));
    }
}

// An output that is the archive (by its name or a hard link) is refused before anything is
// written, for every command that writes files drawn from it.
TEST(ExportCommands, NeverReplaceTheArchiveTheyRead) {
    struct Case {
        const char* archiveName;
        const char* link;              // another name of the archive, or "" for none
        std::vector<std::string> args; // "{A}" is the archive, "{T}" the folder
    };
    for (const Case& c : {
             // The archive is called ART.png here so that the output's ending is accepted and the
             // refusal is about the file itself. Further down, u001RLEi.bmp is the name export-all
             // gives its second picture, and the refusal has to come before the first is written.
             Case{"ART.png", "", {"export", "{A}", "u000", "{A}"}},
             Case{"ART.DAT", "o.bmp", {"export", "{A}", "u000", "{T}/o.bmp", "--indexed"}},
             Case{"ART.DAT", "o.png", {"export", "{A}", "u000", "{T}/o.png"}},
             Case{"u001RLEi.bmp", "", {"export-all", "{A}", "{T}"}},
             Case{"ART.DAT", "manifest.json", {"export-all", "{A}", "{T}"}},
             Case{"ART.DAT", "c.bmp", {"collage", "{A}", "{T}/c.bmp"}},
             Case{"ART.DAT", "p.gpl", {"palette-export", "{A}", "0", "{T}/p.gpl"}},
         }) {
        TempFolder temp;
        const std::filesystem::path archive = temp / c.archiveName;
        SmallArchive().writeTo(archive);
        if (*c.link)
            std::filesystem::create_hard_link(archive, temp / c.link);
        const std::string before = ReadWholeFile(archive);
        std::vector<std::string> args;
        for (std::string arg : c.args) {
            for (auto [key, value] : {std::pair<std::string, std::string>{"{A}", archive.string()},
                                      {"{T}", temp.path().string()}})
                if (auto at = arg.find(key); at != std::string::npos)
                    arg.replace(at, key.size(), value);
            args.push_back(arg);
        }
        ToolRun run = RunTool(args);
        SCOPED_TRACE(args[0] + " " + args.back());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("that is the archive " + std::string(c.archiveName)), std::string::npos)
            << run.err;
        EXPECT_TRUE(ReadWholeFile(archive) == before);
        // Only the archive and, where the case has one, its link.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), *c.link ? 2 : 1)
            << "nothing else was written";
        if (*c.link) {
            // Replacing the link with a new file would leave the archive's bytes alone but drop
            // its link count from 2 to 1, so comparing the content is not enough.
            EXPECT_EQ(std::filesystem::hard_link_count(archive), 2u) << "the link was replaced";
        }
    }
}

// An archive named as an output's scratch file would be is not taken for a killed export's
// leftover and removed.
TEST(ExportCommands, KeepAnArchiveNamedLikeTheirScratchFile) {
    // In each list the archive comes second, named like an output of the command with
    // .saving-0.out added.
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"export", "{T}/o.bmp.saving-0.out", "u000", "{T}/o.bmp"},
             {"export-all", "{T}/u000RLEi.bmp.saving-0.out", "{T}"},
             {"collage", "{T}/o.bmp.saving-0.out", "{T}/o.bmp"},
             {"palette-export", "{T}/o.gpl.saving-0.out", "0", "{T}/o.gpl"},
         }) {
        TempFolder temp;
        std::vector<std::string> run;
        for (std::string arg : args) {
            // Only a leading {T} is replaced, and 3 is its length.
            if (arg.rfind("{T}", 0) == 0)
                arg = temp.path().string() + arg.substr(3);
            run.push_back(arg);
        }
        SmallArchive().writeTo(run[1]);
        const std::string before = ReadWholeFile(run[1]);
        ToolRun result = RunTool(run);
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        ASSERT_TRUE(std::filesystem::exists(run[1]));
        EXPECT_TRUE(ReadWholeFile(run[1]) == before);
    }
}

// The first picture could be written but the second could not, because a folder holds its name.
// The file already there for the first must then keep its old content.
TEST(ExportAllCommand, BlockedTargetLeavesTheFolderAsItWas) {
    TempFolder temp;
    SmallArchive().writeTo(temp / "ART.DAT");
    std::filesystem::create_directory(temp / "out");
    WriteWholeFile(temp / "out" / "u000RLEi.bmp", "old");
    std::filesystem::create_directory(temp / "out" / "u001RLEi.bmp"); // the later file cannot take its name
    ToolRun run = RunTool({"export-all", (temp / "ART.DAT").string(), (temp / "out").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ReadWholeFile(temp / "out" / "u000RLEi.bmp"), "old");
    // Still just the old file and the blocking folder: no manifest and no scratch file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp / "out"), {}), 2);
}

} // namespace
} // namespace dat::test
