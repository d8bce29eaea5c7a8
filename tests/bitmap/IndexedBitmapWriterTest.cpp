/*
 * Checks a bitmap writer that hands out its file in pieces, each with an offset, against the file
 * Qt writes of the same picture. One helper puts the streamed pieces together, another has Qt
 * write the reference, and the two must be equal byte for byte. The writer is driven in a fixed
 * order: construct it with the size, add the rows from the top one down, then finish. The last
 * test covers sizes and row counts that must throw.
 */
#include "bitmap/IndexedBitmapWriter.h"

#include "host/DatError.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace dat {
namespace {

// The indexes have no padding between rows, so row y starts at y * width.
struct Picture {
    int width;
    int height;
    std::vector<uint8_t> indexes; // top row first
};

Picture RandomPicture(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    Picture picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
    for (uint8_t& index : picture.indexes)
        index = static_cast<uint8_t>(random());
    return picture;
}

// The braces evaluate the three draws from left to right, so a seed gives the same colours with
// every compiler.
Palette RandomPalette(uint32_t seed) {
    std::mt19937 random(seed);
    Palette palette{};
    for (Rgb& colour : palette)
        colour = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                  static_cast<uint8_t>(random())};
    return palette;
}

// The file as the pieces lay it out; every byte must be put exactly once.
std::string Streamed(const Picture& picture, const Palette& palette, size_t* pieces = nullptr) {
    std::string bytes(static_cast<size_t>(IndexedBitmapWriter::fileSize(picture.width, picture.height)),
                      '\0');
    // Counts the writes to each byte: a gap stays 0 and an overlap reaches 2. The bytes alone
    // could hide a gap, as padding that was never put would already look right as the initial
    // zero.
    std::vector<int> times(bytes.size(), 0);
    IndexedBitmapWriter writer(
        picture.width, picture.height, palette, [&](int64_t offset, std::span<const uint8_t> piece) {
            // A failed assertion leaves just this callback: the piece is not stored, and the
            // writer carries on.
            ASSERT_GE(offset, 0);
            ASSERT_LE(offset + static_cast<int64_t>(piece.size()), static_cast<int64_t>(bytes.size()));
            for (size_t i = 0; i < piece.size(); ++i) {
                bytes[static_cast<size_t>(offset) + i] = static_cast<char>(piece[i]);
                ++times[static_cast<size_t>(offset) + i];
            }
            if (pieces)
                ++*pieces;
        });
    for (int y = 0; y < picture.height; ++y)
        writer.addRow(picture.indexes.data() + static_cast<size_t>(y) * picture.width);
    writer.finish();
    EXPECT_EQ(std::count(times.begin(), times.end(), 1), static_cast<ptrdiff_t>(times.size()));
    return bytes;
}

// The file Qt's bitmap writer makes of the same indexes and colour table, as the
// exports were made before. Qt writes a row's padding as the image holds it, which the
// exports left uncleared; the streamed file has zeros there.
std::string WrittenByQt(const Picture& picture, const Palette& palette) {
    QImage image(picture.width, picture.height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (const Rgb& colour : palette)
        colours.push_back(qRgb(colour[0], colour[1], colour[2]));
    image.setColorTable(colours);
    for (int y = 0; y < picture.height; ++y) {
        // The copy below fills only width bytes of the scan line. At width 5 the line has 8 bytes,
        // and the last 3 are padding.
        std::memset(image.scanLine(y), 0, static_cast<size_t>(image.bytesPerLine()));
        std::memcpy(image.scanLine(y), picture.indexes.data() + static_cast<size_t>(y) * picture.width,
                    static_cast<size_t>(picture.width));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    EXPECT_TRUE(writer.write(image));
    return bytes.toStdString();
}

TEST(IndexedBitmapWriter, WritesTheBytesOfQtsBitmapWriter) {
    const Palette palette = RandomPalette(3);
    // Every padding of a row; a picture of several pieces, whose rows end on no piece boundary.
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 3},  {3, 2}, {4, 4},
                                         {5, 7}, {13, 1}, {1, 9}, {1501, 800}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const Picture picture = RandomPicture(width, height, static_cast<uint32_t>(width * 31 + height));
        size_t pieces = 0;
        const std::string streamed = Streamed(picture, palette, &pieces);
        EXPECT_TRUE(streamed == WrittenByQt(picture, palette));
        // At 1501 x 800 a row takes 1504 bytes, so the rows alone are 1203200 bytes, above
        // 1048576, and come as two pieces after the head.
        EXPECT_EQ(pieces, streamed.size() > (1u << 20) ? 3u : 2u) << "the head, then pieces of rows";
    }
}

TEST(IndexedBitmapWriter, RefusesSizesABitmapCannotHoldAndRowsThatDoNotFit) {
    const Palette palette{};
    bool put = false;
    const auto note = [&](int64_t, std::span<const uint8_t>) { put = true; };
    for (const auto& [width, height] : {std::pair{0, 5}, {5, 0}, {-1, 4}, {8193, 8192}})
        EXPECT_THROW(IndexedBitmapWriter(width, height, palette, note), DatError);
    // Asked before the writers below exist, since those have valid sizes and may put pieces.
    EXPECT_FALSE(put);

    const uint8_t row[2] = {1, 2};
    // A missing row shows only at finish, while a surplus row is refused by addRow itself.
    IndexedBitmapWriter shortOne(2, 2, palette, note);
    shortOne.addRow(row);
    EXPECT_THROW(shortOne.finish(), DatError) << "a row is missing";
    IndexedBitmapWriter longOne(2, 1, palette, note);
    longOne.addRow(row);
    EXPECT_THROW(longOne.addRow(row), DatError) << "one row too many";
}

} // namespace
} // namespace dat
