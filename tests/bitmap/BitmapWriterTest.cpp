/*
 * Writes small pictures with WriteBitmap24 and reads them back with ReadBitmap24, so the pixel
 * checks rest on the reader as well; the file size and signature are checked on the raw bytes. The
 * other tests look at what is left on disk: a successful write leaves just the new file, and a
 * failed one throws DatError and keeps the old contents.
 */
#include "bitmap/BitmapWriter.h"

#include "bitmap/BitmapReader.h"
#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace dat {
namespace {

// A width x height picture in 0xFFRRGGBB with rows stride pixels apart (the slack holds junk).
std::vector<uint32_t> Picture(int width, int height, int stride) {
    // The stride must be at least the width. The pixel at x 2, y 1 is 0xFF14144D. Keep x to 25 and
    // y to 12 at most, or the products outgrow their byte and spill into the next channel.
    std::vector<uint32_t> pixels(static_cast<size_t>(stride) * static_cast<size_t>(height), 0xDEADBEEF);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[static_cast<size_t>(y * stride + x)] =
                0xFF000000u | static_cast<uint32_t>(x * 10) << 16 | static_cast<uint32_t>(y * 20) << 8 | 77u;
        }
    }
    return pixels;
}

TEST(WriteBitmap24, WritesA24BitFileTheReaderGivesBack) {
    test::TempFolder folder;
    for (int width : {1, 2, 3, 4, 7}) {
        const int height = 3;
        // Two junk pixels end each row, so a writer that took the width for the stride would put
        // them in the picture.
        const int stride = width + 2;
        const auto pixels = Picture(width, height, stride);
        WriteBitmap24(folder / "out.bmp", width, height, pixels.data(), stride);
        const std::string bytes = test::ReadWholeFile(folder / "out.bmp");
        // Width 7 takes 21 bytes, rounded up to 24, so its file is 54 + 72 = 126 bytes.
        const size_t rowStride = static_cast<size_t>((width * 3 + 3) / 4 * 4);
        EXPECT_EQ(bytes.size(), 54 + rowStride * height);
        EXPECT_EQ(bytes.substr(0, 2), "BM");

        const Bitmap24 back = ReadBitmap24(folder / "out.bmp");
        ASSERT_EQ(back.width, width);
        ASSERT_EQ(back.height, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The narrowing casts keep the low byte of each shift, giving red, green and blue;
                // the top byte is not compared.
                const uint32_t p = pixels[static_cast<size_t>(y * stride + x)];
                EXPECT_EQ(back.at(x, y), (Rgb{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                              static_cast<uint8_t>(p)}));
            }
        }
    }
}

TEST(WriteBitmap24, ReplacesAnEarlierFileAndLeavesNoScratchBehind) {
    test::TempFolder folder;
    test::WriteWholeFile(folder / "out.bmp", "old contents");
    const auto pixels = Picture(2, 2, 2);
    WriteBitmap24(folder / "out.bmp", 2, 2, pixels.data(), 2);
    EXPECT_EQ(ReadBitmap24(folder / "out.bmp").width, 2);
    // A temporary file left beside the result would make the count 2.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(WriteBitmap24, AFailedWriteIsReportedAndKeepsTheEarlierFile) {
    test::TempFolder folder;
    const auto pixels = Picture(2, 2, 2);
    EXPECT_THROW(WriteBitmap24(folder / "missing" / "out.bmp", 2, 2, pixels.data(), 2), DatError);
    // The folder itself can be written to here, so the refusal comes from the width of 0.
    EXPECT_THROW(WriteBitmap24(folder / "out.bmp", 0, 2, pixels.data(), 2), DatError);

    if (::geteuid() != 0) { // the superuser writes into read-only folders
        std::filesystem::create_directory(folder / "locked");
        test::WriteWholeFile(folder / "locked" / "out.bmp", "old");
        ::chmod((folder / "locked").c_str(), 0555);
        try {
            WriteBitmap24(folder / "locked" / "out.bmp", 2, 2, pixels.data(), 2);
            // FAIL would return at once and leave the folder read-only; ADD_FAILURE goes on to the
            // line that restores its mode.
            ADD_FAILURE() << "wrote into a read-only folder";
        } catch (const DatError& error) {
            EXPECT_NE(std::string(error.what()).find("out.bmp"), std::string::npos) << error.what();
        }
        EXPECT_EQ(test::ReadWholeFile(folder / "locked" / "out.bmp"), "old");
        ::chmod((folder / "locked").c_str(), 0755);
    }
}

} // namespace
} // namespace dat
