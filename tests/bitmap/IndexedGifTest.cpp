/*
 * Checks that a GIF decodes to its raw palette indexes, colour table and transparent index, and
 * that damaged files are refused with a message naming the fault. Files come from the GifFile
 * fixture, and single bytes are then patched to add a local table or to break a field. Offsets
 * into those files follow the GIF layout: 13 bytes of header and screen descriptor, the global
 * colour table, then the image descriptor. One large picture is also compared with Qt's decoder.
 */
#include "bitmap/IndexedGif.h"

#include "host/DatError.h"
#include "support/ArchiveBuilder.h"
#include "support/GifFixture.h"

#include <QByteArray>
#include <QImage>
#include <gtest/gtest.h>

#include <random>

namespace dat {
namespace {

IndexedGif Decode(const std::string& file) {
    return DecodeIndexedGif({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, "pic.gif");
}

// Catches DatError alone; another kind of exception escapes and fails the test.
std::string RefusalOf(const std::string& file) {
    try {
        Decode(file);
    } catch (const DatError& error) {
        return error.what();
    }
    return "";
}

// 5 shares no factor with a power of two, so each stretch of modulo pixels uses every index once:
// modulo 16 gives 0, 5, 10, 15, 4 and so on.
std::vector<uint8_t> Pattern(int count, int modulo) {
    std::vector<uint8_t> indexes;
    for (int i = 0; i < count; ++i)
        indexes.push_back(static_cast<uint8_t>(i * 5 % modulo));
    return indexes;
}

// The image's own colour table stands in for the global one.
TEST(IndexedGif, GivesTheImagesColourTableElseTheGlobalOne) {
    const std::string global = test::GifFile(2, 1, {1, 3}, 2);
    const IndexedGif withGlobal = Decode(global);
    ASSERT_EQ(withGlobal.colours.size(), 4u);
    EXPECT_EQ(withGlobal.colours[3], (Rgb{9, 252, 21})); // the fixture's colour 3

    // The same file with a local table of four colours after the image descriptor.
    std::string local = global;
    // The descriptor's flags byte is 9 bytes after its comma: 13 + 12 for the four global colours
    // puts the comma at 25 and the flags at 34.
    const size_t flags = 13 + 3 * 4 + 9;
    ASSERT_EQ(local[flags - 9], ',');
    // Bit 7 announces a local table and the low three bits give its size: 1 means 2^(1+1) = 4
    // colours, the 12 bytes inserted next.
    local[flags] = static_cast<char>(local[flags] | 0x81);
    local.insert(flags + 1, test::Bytes({10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42}));
    const IndexedGif withLocal = Decode(local);
    EXPECT_EQ(withLocal.indexes, (std::vector<uint8_t>{1, 3}));
    ASSERT_EQ(withLocal.colours.size(), 4u);
    EXPECT_EQ(withLocal.colours[3], (Rgb{40, 41, 42}));
}

TEST(IndexedGif, GivesTheIndexesOfEveryDepthAndRowOrder) {
    struct Case {
        int width, height, depth;
        bool interlaced;
    };
    // Eleven interlaced rows fill all four passes (0 and 8; 4; 2, 6 and 10; then the odd rows),
    // yet the indexes must come back in plain top-down order.
    for (const Case& test :
         {Case{9, 2, 1, false}, Case{9, 2, 4, false}, Case{9, 11, 8, true}, Case{1, 1, 2, false}}) {
        const std::vector<uint8_t> indexes = Pattern(test.width * test.height, 1 << test.depth);
        const IndexedGif gif =
            Decode(test::GifFile(test.width, test.height, indexes, test.depth, test.interlaced));
        EXPECT_EQ(gif.width, test.width);
        EXPECT_EQ(gif.height, test.height);
        EXPECT_EQ(gif.indexes, indexes) << test.width << " x " << test.height << ", depth " << test.depth;
        EXPECT_FALSE(gif.transparentIndex);
    }
    // The last argument marks index 3 as transparent; it is reported although no pixel uses it.
    EXPECT_EQ(Decode(test::GifFile(2, 1, {0, 1}, 2, false, 3)).transparentIndex, 3);
}

TEST(IndexedGif, ALargeCompressedPictureDecodesAsQtDrawsIt) {
    // Enough pixels to fill the code table several times, half of them noise, half runs.
    constexpr int Width = 150;
    constexpr int Height = 120;
    // A fixed seed gives the same picture on every run.
    std::mt19937 random(7);
    std::vector<uint8_t> indexes(Width * Height);
    for (size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = static_cast<uint8_t>(i < indexes.size() / 2 ? random() % 256 : i / 97 % 256);
    const std::string file = test::GifFile(Width, Height, indexes, 8);
    const IndexedGif gif = Decode(file);
    ASSERT_EQ(gif.indexes, indexes);

    // Qt decodes the file independently, so a mistake shared by the fixture's encoder and this
    // decoder would still show.
    const QImage qt = QImage::fromData(QByteArray(file.data(), static_cast<qsizetype>(file.size())));
    ASSERT_EQ(qt.width(), Width);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const int c = gif.indexes[static_cast<size_t>(y * Width + x)];
            // The fixture's colour for index c; for 100 it is 300 & 255 = 44, 155 and 700 & 255 =
            // 188.
            ASSERT_EQ(qt.pixel(x, y), qRgb(c * 3 & 0xFF, 255 - c, c * 7 & 0xFF)) << x << "," << y;
        }

    test::TempFolder temp;
    test::WriteWholeFile(temp / "pic.gif", file);
    EXPECT_EQ(ReadIndexedGif(temp / "pic.gif").indexes, indexes);
}

TEST(IndexedGif, RefusesFilesThatDoNotHoldTheirPixels) {
    const std::string good = test::GifFile(9, 2, Pattern(18, 16), 4);
    // The first comma is the image descriptor's: its byte is 44, which the fixture's colours c * 3
    // and c * 7 step over.
    const size_t imageAt = good.find(',');
    // Overwrites bytes without changing the length, so the offsets used below stay valid.
    auto patched = [&](size_t at, std::string bytes) {
        std::string file = good;
        file.replace(at, bytes.size(), bytes);
        return file;
    };
    struct Case {
        const char* what;
        std::string file;
        const char* fault;
    };
    // Offsets 6 and 8 are the picture's width and height; imageAt + 1, + 7 and + 10 are the
    // image's left edge, its height and the code size. Raising only the picture's height to 3
    // leaves a row uncovered; raising both asks for 27 pixels where the data gives 18. Cutting at
    // 13 + 48 keeps the header and sixteen colours, so the next byte is read as a block's kind.
    const Case cases[] = {
        {"cut short in the data", good.substr(0, good.size() - 6), "the file ends after"},
        {"a taller picture than its data", patched(8, "\x03"), "does not cover"},
        {"data ending early", patched(8, "\x03").replace(imageAt + 7, 1, "\x03"),
         "gives 18 of the 9 x 3 pixels"},
        {"an image beside the picture", patched(imageAt + 1, "\x01"), "does not cover the whole picture"},
        {"a code size of 9", patched(imageAt + 10, "\x09"), "code size 9"},
        {"no image", good.substr(0, 13 + 48) + ";", "holds no image"},
        {"an unknown block", good.substr(0, 13 + 48) + "!", "the file ends"},
        {"a block of no kind", good.substr(0, 13 + 48) + "x", "unknown kind 120"},
        {"no pixels", patched(6, std::string("\0\0", 2)), "no pixels"},
        {"not a GIF", "GIF88a" + good.substr(6), "not a GIF"},
    };
    for (const Case& test : cases) {
        const std::string refusal = RefusalOf(test.file);
        EXPECT_NE(refusal.find(test.fault), std::string::npos) << test.what << ": " << refusal;
        // Searching back from position 0 can match only at the start, so the message must begin
        // with the file's name.
        EXPECT_EQ(refusal.rfind("pic.gif: ", 0), 0u) << test.what << ": " << refusal;
    }
}

} // namespace
} // namespace dat
