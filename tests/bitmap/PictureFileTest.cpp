/*
 * Pictures are written to a temporary folder and read back through ReadPictureIndexes, and the
 * indexes are compared with those expected for RampPalette. One test writes a single-coloured
 * picture of 36 million pixels through Qt. The parameterized one builds three-pixel PNGs sample by
 * sample, so that bit depth and tRNS chunk are under its control, and reads each file twice: first
 * with default options, then with a transparent index to give. What the two results may differ in
 * is the middle pixel alone.
 */
#include "bitmap/PictureFile.h"

#include "bitmap/PaletteMatcher.h"
#include "cli/PictureFixtures.h"
#include "support/ArchiveBuilder.h"

#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <algorithm>

namespace dat {
namespace {

using test::RampPalette;
using test::TempFolder;
using test::WriteWholeFile;

// Over Qt's default reading limit of 128 MiB as 4-byte pixels, within the program's own.
TEST(PictureFile, ReadsATruecolourPngLargerThanTheLibrarysDefaultLimit) {
    // 6000 x 6000 pixels of 4 bytes are 144,000,000 bytes, against 134,217,728 in 128 MiB. With
    // sides of 5700 the picture would fit the default limit and the test would prove nothing.
    constexpr int Width = 6000;
    constexpr int Height = 6000;
    const Palette palette = RampPalette();
    const Rgb& colour = palette[77];
    TempFolder temp;
    const std::filesystem::path path = temp / "large.png";
    {
        // The block ends the lives of the writer and the image before the file is read, so the
        // file is closed and this large image is no longer in memory.
        QImage image(Width, Height, QImage::Format_RGB32);
        image.fill(qRgb(colour[0], colour[1], colour[2]));
        QImageWriter writer(QString::fromStdString(path.string()), "png");
        writer.setCompression(1);
        ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    }
    const PictureIndexes picture = ReadPictureIndexes(path, palette);
    ASSERT_EQ(picture.width, Width);
    ASSERT_EQ(picture.height, Height);
    EXPECT_TRUE(
        std::all_of(picture.indexes.begin(), picture.indexes.end(), [](uint8_t i) { return i == 77; }));
}

// A greyscale or truecolour PNG whose tRNS chunk names one colour transparent: three
// pixels in a row, the middle one of the key colour; the last one differs from the key
// only below 8 bits where the file has 16.
struct ColourKeyCase {
    const char* what;
    int bitDepth;
    test::PngColourType type;
    // One number for each sample at the file's own depth, pixel after pixel: three for grey, nine
    // for RGB.
    std::vector<uint16_t> samples;
    // PNG stores two bytes for each channel of the key, high byte first, even where samples are
    // narrower: 2 bytes for grey, 6 for RGB.
    std::string key;         // the tRNS chunk
    // For 2-bit grey the steps are 255 / 3 = 85 wide, so samples 1, 2, 3 become 85, 170, 255.
    std::vector<Rgb> stored; // the pixels' colours at 8 bits
};

class ColourKeyPng : public ::testing::TestWithParam<ColourKeyCase> {};

TEST_P(ColourKeyPng, MatchesTheStoredColoursAndTakesTheKeyOnlyWhenAsked) {
    const ColourKeyCase& c = GetParam();
    const Palette palette = RampPalette();
    TempFolder temp;
    const std::filesystem::path path = temp / "key.png";
    WriteWholeFile(path, test::PngFile(3, 1, c.bitDepth, c.type, c.samples, {}, c.key));
    std::vector<uint8_t> matched;
    // The expected indexes come from the plain walk over the palette, so the cases may use colours
    // that the palette does not hold exactly.
    for (const Rgb& colour : c.stored)
        matched.push_back(MatchPaletteIndexPlain(palette, colour[0], colour[1], colour[2]));

    // Without an index to give, the key pixel is matched by its stored colour like its neighbours.
    EXPECT_EQ(ReadPictureIndexes(path, palette).indexes, matched);
    PictureReadOptions transparent;
    transparent.transparentIndex = 250;
    std::vector<uint8_t> keyed = matched;
    // In the 16-bit grey case the last pixel is 51401 and the key 51400. Both are 200 at 8 bits,
    // so a reader comparing the reduced colours would wrongly give pixel 2 the index 250 as well.
    keyed[1] = 250;
    EXPECT_EQ(ReadPictureIndexes(path, palette, transparent).indexes, keyed);
}

// Repeats the byte in both halves: 200 * 257 = 51400 = 0xC8C8, and 255 gives 65535, the largest
// that fits. It must stay constexpr: Wide(200) + 1 is an int, and a braced list of uint16_t takes
// an int only when it is a constant that fits.
constexpr uint16_t Wide(int value) {
    return static_cast<uint16_t>(value * 257);
}

// Keys that begin with a zero byte are given with their length, as a string made from the bare
// literal would end at that byte and be empty. The 16-bit keys hold no zero byte and need no
// length.
INSTANTIATE_TEST_SUITE_P(PictureFile, ColourKeyPng,
                         ::testing::Values(ColourKeyCase{"Grey2",
                                                         2,
                                                         test::PngGrey,
                                                         {1, 2, 3},
                                                         std::string("\0\x02", 2),
                                                         {{85, 85, 85}, {170, 170, 170}, {255, 255, 255}}},
                                           ColourKeyCase{"Grey8",
                                                         8,
                                                         test::PngGrey,
                                                         {10, 200, 30},
                                                         std::string("\0\xc8", 2),
                                                         {{10, 10, 10}, {200, 200, 200}, {30, 30, 30}}},
                                           ColourKeyCase{"Grey16",
                                                         16,
                                                         test::PngGrey,
                                                         {Wide(10), Wide(200), Wide(200) + 1},
                                                         "\xc8\xc8",
                                                         {{10, 10, 10}, {200, 200, 200}, {200, 200, 200}}},
                                           ColourKeyCase{"Rgb8",
                                                         8,
                                                         test::PngRgb,
                                                         {10, 20, 30, 200, 50, 100, 7, 8, 9},
                                                         std::string("\0\xc8\0\x32\0\x64", 6),
                                                         {{10, 20, 30}, {200, 50, 100}, {7, 8, 9}}},
                                           ColourKeyCase{"Rgb16",
                                                         16,
                                                         test::PngRgb,
                                                         {Wide(10), Wide(20), Wide(30), Wide(200), Wide(50),
                                                          Wide(100), Wide(200) + 1, Wide(50), Wide(100)},
                                                         "\xc8\xc8\x32\x32\x64\x64",
                                                         {{10, 20, 30}, {200, 50, 100}, {200, 50, 100}}}),
                         [](const auto& param) { return std::string(param.param.what); });

} // namespace
} // namespace dat
