// Picture files of the formats that Qt's image format plugins add (Debian's
// qt6-image-formats-plugins), read as import reads them. Each test is skipped, saying so,
// where the plugin is not installed.
#include "bitmap/PictureFile.h"

#include "support/ArchiveBuilder.h"

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dat {
namespace {

using test::RampPalette;
using test::TempFolder;

// Qt lists its formats in lower case, so the name must be given that way.
bool Readable(const char* format) {
    return QImageReader::supportedImageFormats().contains(format);
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the helper and let the test go on. The format must be a string literal, because it
// is joined to the literals beside it.
#define REQUIRE_PLUGIN(format)                                                                               \
    if (!Readable(format))                                                                                   \
    GTEST_SKIP() << "Qt has no " format " plugin here (Debian: qt6-image-formats-plugins); "                 \
                    "the format is not tested"

// Pixels of indexes 20, 40 / 60, 80 in RampPalette's colours.
const std::vector<uint8_t> Indexes{20, 40, 60, 80};

// Qt's 0xAARRGGBB order with full alpha, so that no pixel counts as transparent.
uint32_t ArgbOf(int index) {
    const Rgb rgb = RampPalette()[static_cast<size_t>(index)];
    return 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

// An uncompressed true-colour TGA, written byte by byte: rows from the bottom, BGR, and the
// version 2 footer (no extension or developer area) that Qt's reader asks for.
std::string TgaFile() {
    // The 18-byte header: type 2 is uncompressed true colour, width and height are each 2 with the
    // low byte first, and pixels have 24 bits. The last byte, 0, puts the origin at the bottom
    // left.
    std::string file = test::Bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0});
    for (int y = 1; y >= 0; --y)
        for (int x = 0; x < 2; ++x) {
            // y starts at 1, so the colours of indexes 60 and 80 are written before those of 20
            // and 40. TGA rows need no padding.
            const Rgb rgb = RampPalette()[Indexes[static_cast<size_t>(y * 2 + x)]];
            file += test::Bytes({rgb[2], rgb[1], rgb[0]});
        }
    // The eight zero bytes are the two area offsets. The signature has 17 characters, and the
    // length of 18 takes in the literal's closing zero byte, which belongs to the footer.
    return file + std::string(8, '\0') + std::string("TRUEVISION-XFILE.", 18);
}

TEST(PluginFormats, TrueColourTgaIsMatchedToThePalette) {
    REQUIRE_PLUGIN("tga");
    TempFolder temp;
    test::WriteWholeFile(temp / "u000RLEi.tga", TgaFile());
    const PictureIndexes picture = ReadPictureIndexes(temp / "u000RLEi.tga", RampPalette());
    EXPECT_EQ(picture.origin, PictureOrigin::MatchedColours);
    EXPECT_EQ(picture.width, 2);
    EXPECT_EQ(picture.height, 2);
    // Equality with Indexes also shows that the rows came back top row first.
    EXPECT_EQ(picture.indexes, Indexes);
    // The extension is asked about in capitals although the file was written as .tga: case must
    // not matter.
    EXPECT_TRUE(HasPictureExtension(temp / "u000RLEi.TGA", ReadablePictureExtensions()));
}

TEST(PluginFormats, PaletteTiffGivesItsIndexes) {
    REQUIRE_PLUGIN("tiff");
    TempFolder temp;
    QImage picture(2, 2, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int c = 0; c < 256; ++c)
        table.push_back(ArgbOf(c));
    // The table comes before the pixels, since setPixel refuses an index beyond the table. It
    // holds all 256 colours in palette order, so the file's indexes already mean the right colours
    // and come back as PaletteIndexes, not as matched ones.
    picture.setColorTable(table);
    for (int i = 0; i < 4; ++i)
        picture.setPixel(i % 2, i / 2, Indexes[static_cast<size_t>(i)]);
    const std::filesystem::path path = temp / "u000RLEi.tif";
    // The writer is a temporary, gone at the end of the statement, so the file is closed before it
    // is read.
    ASSERT_TRUE(QImageWriter(QString::fromStdString(path.string()), "tiff").write(picture));
    const PictureIndexes read = ReadPictureIndexes(path, RampPalette());
    EXPECT_EQ(read.origin, PictureOrigin::PaletteIndexes);
    EXPECT_EQ(read.indexes, Indexes);
    EXPECT_TRUE(HasPictureExtension(path, ReadablePictureExtensions()));
}

TEST(PluginFormats, LosslessWebPIsMatchedToThePalette) {
    REQUIRE_PLUGIN("webp");
    TempFolder temp;
    QImage picture(2, 2, QImage::Format_RGB32);
    // In an RGB32 image setPixel takes a colour, not an index as in the TIFF test.
    for (int i = 0; i < 4; ++i)
        picture.setPixel(i % 2, i / 2, ArgbOf(Indexes[static_cast<size_t>(i)]));
    const std::filesystem::path path = temp / "u000RLEi.webp";
    QImageWriter writer(QString::fromStdString(path.string()), "webp");
    // Lossy compression would shift the colours a little, and a shifted colour may match another
    // index.
    writer.setQuality(100); // lossless
    ASSERT_TRUE(writer.write(picture));
    const PictureIndexes read = ReadPictureIndexes(path, RampPalette());
    EXPECT_EQ(read.origin, PictureOrigin::MatchedColours);
    EXPECT_EQ(read.indexes, Indexes);
}

} // namespace
} // namespace dat
