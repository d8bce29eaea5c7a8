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
    constexpr int Width = 6000;
    constexpr int Height = 6000;
    const Palette palette = RampPalette();
    const Rgb& colour = palette[77];
    TempFolder temp;
    const std::filesystem::path path = temp / "large.png";
    {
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

} // namespace
} // namespace dat
