#include "CliTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <set>

namespace dat::test {
namespace {

constexpr uint32_t ViewBackground = 0xFFF0F0F0;
constexpr uint32_t White = 0xFFFFFFFF;

QImage ReadBack(const std::filesystem::path& path) {
    return QImage(QString::fromStdString(path.string()));
}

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
        ASSERT_EQ(image.format(), QImage::Format_Indexed8) << file;
        EXPECT_EQ(image.pixelIndex(0, 0), 9);
        EXPECT_EQ(image.pixelIndex(1, 1), 10);
        ASSERT_EQ(image.colorCount(), 256);
        for (int c : {0, 9, 200, 255})
            EXPECT_EQ(image.color(c), ArgbOf(SecondPalette(), c)) << file << " colour " << c;
    }
    // Pixels no code reaches are index 0; zoom applies to the indexes too.
    ToolRun run = RunTool({"export", (temp / "ART.DAT").string(), "u000", (temp / "z.png").string(),
                           "--indexed", "--zoom", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    QImage zoomed = ReadBack(temp / "z.png");
    ASSERT_EQ(zoomed.size(), QSize(6, 4));
    EXPECT_EQ(zoomed.pixelIndex(3, 3), 8);
    EXPECT_EQ(zoomed.pixelIndex(5, 3), 0);
}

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
}

TEST(ExportAllCommand, NamesFilesAfterEntriesWithoutOverwriting) {
    TempFolder temp;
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
    EXPECT_EQ(names,
              (std::set<std::string>{"u000RLEi.png", "u001RLEi.png", "u000RLEi-2.png", "a_b_RLEi.png"}));
    EXPECT_EQ(ReadBack(temp / "out" / "u000RLEi.png").size(), QSize(3, 2))
        << "the first keeps the plain name";
    EXPECT_EQ(ReadBack(temp / "out" / "u000RLEi-2.png").size(), QSize(1, 1));
    EXPECT_EQ(run.out, (temp / "out" / "u000RLEi.png").string() + "\n" +
                           (temp / "out" / "u001RLEi.png").string() + "\n" +
                           (temp / "out" / "u000RLEi-2.png").string() + "\n" +
                           (temp / "out" / "a_b_RLEi.png").string() + "\n");
}

TEST(CollageCommand, PlacesEachTileByItsOwnSizeAndNumber) {
    TempFolder temp;
    SmallArchive().writeTo(temp / "ART.DAT");
    const std::string archive = (temp / "ART.DAT").string();
    const uint32_t u000 = ArgbOf(RampPalette(), 5);
    const uint32_t u001 = ArgbOf(SecondPalette(), 9);

    // All images: u000 (3 x 2) at (0, 0), u001 (2 x 2) at (2 x 1, 0) over u000's last column.
    ASSERT_EQ(RunTool({"collage", archive, (temp / "all.bmp").string()}).exitCode, 0);
    QImage all = ReadBack(temp / "all.bmp");
    ASSERT_EQ(all.size(), QSize(960, 800));
    EXPECT_EQ(all.pixel(1, 0), u000);
    EXPECT_EQ(all.pixel(2, 0), u001);
    EXPECT_EQ(all.pixel(3, 0), u001);
    EXPECT_EQ(all.pixel(4, 0), White);
    EXPECT_EQ(all.pixel(0, 2), White);

    // Named images in the given order, at zoom 2; the 17th tile starts row 1.
    std::vector<std::string> args{"collage", archive, (temp / "named.bmp").string(), "u001"};
    for (int k = 1; k <= 16; ++k)
        args.push_back("u000");
    args.insert(args.end(), {"--zoom", "2"});
    ASSERT_EQ(RunTool(args).exitCode, 0);
    QImage named = ReadBack(temp / "named.bmp");
    EXPECT_EQ(named.pixel(3, 3), ArgbOf(SecondPalette(), 10));
    EXPECT_EQ(named.pixel(6, 0), u000) << "tile 1 at 6 x 1";
    EXPECT_EQ(named.pixel(90, 0), u000) << "tile 15 at 6 x 15";
    EXPECT_EQ(named.pixel(0, 4), u000) << "tile 16 at (0, 4 x 1)";
    EXPECT_EQ(named.pixel(6, 4), White);
}

} // namespace
} // namespace dat::test
