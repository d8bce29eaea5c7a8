/*
 * Runs the import, flip and set-palette commands of dat-tool on a small archive in a temporary
 * folder, then judges them by what is on disk afterwards. Each test builds its archive with
 * SmallArchive, calls RunTool with the archive's path, and reads the result back either as decoded
 * palette indexes or as the whole file's bytes. Comparing whole files also shows that a command
 * left everything else as it was.
 */
#include "CliTestSupport.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "bitmap/BitmapWriter.h"
#include "image/ImageDecoder.h"

#include <QImage>
#include <gtest/gtest.h>

namespace dat::test {
namespace {

TEST(ImportCommand, IndexedPngGivesItsIndexesToTheLastEntryOfTheName) {
    TempFolder temp;
    SmallArchive()
        .image("u000", "p000", 3, 2, Bytes({0, 4, 3, 1}) + Bytes({0, 4, 3, 1}))
        .writeTo(temp / "ART.DAT");
    QImage picture(3, 2, QImage::Format_Indexed8);
    // With all 256 colours equal, an import that matched by colour could not tell the pixels
    // apart, so only the stored indexes can give the expected result.
    QList<QRgb> colours(256, qRgb(1, 2, 3)); // with --keep-indexes colours play no part
    picture.setColorTable(colours);
    const int indexes[2][3] = {{0, 255, 7}, {130, 130, 4}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixel(x, y, static_cast<uint>(indexes[y][x]));
    ASSERT_TRUE(picture.save(QString::fromStdString((temp / "new.png").string())));

    ToolRun run = RunTool(
        {"import", (temp / "ART.DAT").string(), "u000", (temp / "new.png").string(), "--keep-indexes"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // DecodedIndexes counts entries from 1: the added u000 is entry 5 and the older one is entry
    // 2. The command names only "u000", so checking both shows which of the two it picked.
    EXPECT_EQ(DecodedIndexes(temp / "ART.DAT", 5), (std::vector<int>{0, 255, 7, 130, 130, 4}));
    EXPECT_EQ(DecodedIndexes(temp / "ART.DAT", 2), (std::vector<int>{5, 5, 5, 7, 8, 0}))
        << "the first is untouched";
}

TEST(ImportCommand, TrueColourBitmapIsMatchedToThePalette) {
    // Colours of the palette at the indexes wanted; the default palette is the image's
    // own (p000), --palette picks another.
    struct Case {
        std::vector<std::string> options;
        Palette palette;
    };
    // The same palette is picked once by its full name and once by its number, which counts from
    // 0, so "1" is p001.
    for (const Case& test : {Case{{}, RampPalette()}, Case{{"--palette", "p001CPal"}, SecondPalette()},
                             Case{{"--palette", "1"}, SecondPalette()}}) {
        TempFolder temp;
        SmallArchive().writeTo(temp / "ART.DAT");
        const std::vector<int> wanted{10, 20, 30, 40, 50, 60};
        std::vector<uint32_t> pixels;
        // The bitmap holds only colours, so each pixel is given the exact colour of its wanted
        // index. A match against the wrong palette would give other indexes.
        for (int index : wanted)
            pixels.push_back(ArgbOf(test.palette, index));
        WriteBitmap24(temp / "new.bmp", 3, 2, pixels.data(), 3);

        std::vector<std::string> args{"import", (temp / "ART.DAT").string(), "u000RLEi",
                                      (temp / "new.bmp").string()};
        args.insert(args.end(), test.options.begin(), test.options.end());
        ToolRun run = RunTool(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(DecodedIndexes(temp / "ART.DAT", 2), wanted);
    }
}

TEST(FlipCommand, FlippingTwiceGivesTheBytesBack) {
    TempFolder temp;
    SmallArchive().image("f000", "p000", 3, 1, Bytes({0, 6, 0x83, 1, 2, 3})).writeTo(temp / "ART.DAT");
    const std::string original = ReadWholeFile(temp / "ART.DAT");
    ASSERT_EQ(RunTool({"flip", (temp / "ART.DAT").string(), "f000"}).exitCode, 0);
    // This look between the two flips matters: a flip that did nothing would also leave the
    // original bytes at the end.
    EXPECT_EQ(DecodedIndexes(temp / "ART.DAT", 5), (std::vector<int>{3, 2, 1}));
    ASSERT_EQ(RunTool({"flip", (temp / "ART.DAT").string(), "f000"}).exitCode, 0);
    EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == original);
}

TEST(SetPaletteCommand, RewritesOnlyThePaletteField) {
    TempFolder temp;
    SmallArchive().writeTo(temp / "ART.DAT");
    const std::string archive = (temp / "ART.DAT").string();
    std::string expected = ReadWholeFile(temp / "ART.DAT");
    const size_t field = 2083 + 12; // u000's palette field

    ASSERT_EQ(RunTool({"set-palette", archive, "u000", "1"}).exitCode, 0);
    // The field holds four letters without the CPal ending, at offset 2083 + 12 = 2095. Four bytes
    // replace four, so no later offset moves and the whole file can be compared.
    expected.replace(field, 4, "p001");
    EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == expected);

    for (const char* palette : {"p001CPal", "p001"}) { // the same palette: nothing changes
        ASSERT_EQ(RunTool({"set-palette", archive, "u000RLEi", palette}).exitCode, 0);
        EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == expected);
    }
    ASSERT_EQ(RunTool({"set-palette", archive, "u000", "p000CPal"}).exitCode, 0);
    expected.replace(field, 4, "p000");
    EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == expected);
}

} // namespace
} // namespace dat::test
