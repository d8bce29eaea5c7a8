/*
 * Checks the 24-bit bitmap reader from two sides: small files built by MakeBmp with chosen header
 * fields, and a folder of sample files compared with what Qt reads. Bytes reach the reader through
 * Parse or through a file on disk, and one test holds the two ways to the same answer. Two kinds
 * of refusal are kept apart: BitDepthError for a depth other than 24, and DatError with a message
 * naming the file for other faults. The BitDepthError handlers stand first so that a depth refusal
 * cannot pass for another fault.
 */
#include "bitmap/BitmapReader.h"

#include "BmpFixture.h"
#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace dat {
namespace {

using test::BmpLayout;
using test::MakeBmp;
using test::PatternPixels;

// The name given here is what the refusal messages must begin with. The span only points into the
// string, so the bytes must outlive the call.
Bitmap24 Parse(const std::string& bytes) {
    return ParseBitmap24(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "pic.bmp");
}

TEST(ReadBitmap24, GivesThePixelsTopRowFirstWhateverTheRowOrderAndPadding) {
    test::TempFolder folder;
    // Rows are padded to four bytes, so these widths cover 1, 2, 3, 0 and 1 bytes of padding:
    // width 3 has 9 bytes of colour and a stride of 12.
    for (int width : {1, 2, 3, 4, 5}) {
        for (int32_t height : {3, -3}) {
            BmpLayout layout;
            layout.width = width;
            layout.height = height;
            // The same pixels serve both heights, because MakeBmp stores the rows bottom-up for 3
            // and top-down for -3.
            const auto pixels = PatternPixels(width, 3);
            test::WriteWholeFile(folder / "pic.bmp", MakeBmp(layout, pixels));
            const Bitmap24 bitmap = ReadBitmap24(folder / "pic.bmp");
            EXPECT_EQ(bitmap.width, width);
            EXPECT_EQ(bitmap.height, 3);
            EXPECT_EQ(bitmap.pixels, pixels) << "width " << width << " height " << height;
        }
    }
}

TEST(ReadBitmap24, ReadsTheRowsFromThePixelDataOffset) {
    BmpLayout layout;
    layout.width = 3;
    // This gives 1081, which is no multiple of four. The fixture fills the gap with zeros, so rows
    // taken from byte 54 would come out black and differ from the pattern.
    layout.pixelOffset = 54 + 1024 + 3; // a colour table and odd bytes before the rows
    const auto pixels = PatternPixels(3, 2);
    EXPECT_EQ(Parse(MakeBmp(layout, pixels)).pixels, pixels);
}

TEST(ReadBitmap24, AcceptsAFileWithoutTheLastRowsPadding) {
    BmpLayout layout;
    layout.width = 1;
    const auto pixels = PatternPixels(1, 2);
    std::string bytes = MakeBmp(layout, pixels);
    // One pixel takes 3 bytes and 1 of padding, so two rows end at byte 62. The cut to 61 loses no
    // colour, while the size field still says 62.
    bytes.resize(bytes.size() - 1);
    EXPECT_EQ(Parse(bytes).pixels, pixels);
}

TEST(ReadBitmap24, RefusesAnotherBitDepthWithTheThreeLineMessage) {
    BmpLayout layout;
    layout.bitsPerPixel = 8;
    try {
        // No pixels are needed: MakeBmp writes black rows of three bytes a pixel, so the depth
        // field is the one thing to object to.
        Parse(MakeBmp(layout, {}));
        FAIL() << "an 8-bit bitmap was read";
    } catch (const BitDepthError& error) {
        EXPECT_STREQ(error.what(), "        ERROR\rBitmap files should be\r 24 Bits per pixel.");
    }
}

TEST(ReadBitmap24, RefusesAMissingFileWithoutCreatingIt) {
    test::TempFolder folder;
    try {
        ReadBitmap24(folder / "gone.bmp");
        FAIL();
    } catch (const BitDepthError&) {
        FAIL() << "a missing file is not a bit-depth fault";
    } catch (const DatError& error) {
        EXPECT_STREQ(error.what(), "gone.bmp: the bitmap file does not exist");
    }
    // Opening the path in a mode that creates files would leave an empty one here.
    EXPECT_FALSE(std::filesystem::exists(folder / "gone.bmp"));
}

struct BadBitmap {
    const char* what;
    std::string bytes;
    const char* messagePart;
};

// Takes the bytes by value, so the caller's good file stays intact for the next case. The patched
// field must lie inside the string, since PutLittleEndian does not check the range.
std::string Patched(std::string bytes, size_t offset, uint32_t value, int count = 4) {
    test::PutLittleEndian(bytes, offset, value, count);
    return bytes;
}

TEST(ReadBitmap24, RefusesUnusableFilesWithAMessageNamingTheFault) {
    BmpLayout plain;
    plain.width = 3;
    // Two rows of 12 bytes after 54 bytes of headers make 78 bytes. Cutting 5 takes the 3 padding
    // bytes and 2 bytes of colour, so the allowance for missing padding does not apply.
    const std::string good = MakeBmp(plain, PatternPixels(3, 2));
    // The variants start from the plain layout and change one field, so that a refusal can be
    // traced to that field.
    BmpLayout compressed = plain;
    compressed.compression = 1;
    BmpLayout bitFields = plain;
    bitFields.compression = 3;
    BmpLayout shortHeader = plain;
    shortHeader.infoLength = 16;
    // Patched offsets are those of the header fields: 10 pixel data offset, 14 information header
    // length, 18 width, 22 height. Height 0x80000000 is the lowest 32-bit signed number, whose
    // negation does not fit in 32 bits. The huge header length is 16 short of 2^32, so adding 16
    // or more in 32 bits would wrap to a small number.
    const std::vector<BadBitmap> cases = {
        {"empty file", "", "too short"},
        {"cut inside the headers", good.substr(0, 30), "ends after 30 bytes"},
        {"cut inside the rows", good.substr(0, good.size() - 5), "rows"},
        {"pixel offset past the end", Patched(good, 10, 100000), "past the end"},
        {"pixel offset inside the headers", Patched(good, 10, 20), "inside the headers"},
        {"width 0", Patched(good, 18, 0), "width 0"},
        {"negative width", Patched(good, 18, static_cast<uint32_t>(-3)), "width -3"},
        {"height 0", Patched(good, 22, 0), "height is 0"},
        {"huge height", Patched(good, 22, 0x80000000u), "larger"},
        {"huge width", Patched(good, 18, 30000000), "larger"},
        {"too many pixels for the file", Patched(Patched(good, 18, 20000), 22, 20000), "larger"},
        {"compressed", MakeBmp(compressed, PatternPixels(3, 2)), "compress"},
        {"bit fields", MakeBmp(bitFields, PatternPixels(3, 2)), "compression 3"},
        {"short information header", MakeBmp(shortHeader, PatternPixels(3, 2)), "16 bytes"},
        {"huge information header", Patched(good, 14, 0xFFFFFFF0u), "information header"},
    };
    for (const BadBitmap& c : cases) {
        try {
            Parse(c.bytes);
            // ADD_FAILURE does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": read";
        } catch (const BitDepthError&) {
            ADD_FAILURE() << c.what << ": refused for its bit depth";
        } catch (const DatError& error) {
            const std::string message = error.what();
            // Searching backwards from position 0 can match only at the start, which makes this a
            // test of the prefix.
            EXPECT_EQ(message.rfind("pic.bmp: ", 0), 0u) << c.what << ": " << message;
            EXPECT_NE(message.find(c.messagePart), std::string::npos) << c.what << ": " << message;
        }
    }
}

TEST(ReadBitmap24, FileAndBytesGiveTheSameAnswer) {
    test::TempFolder folder;
    BmpLayout layout;
    layout.width = 5;
    layout.height = -4;
    const std::string bytes = MakeBmp(layout, PatternPixels(5, 4));
    test::WriteWholeFile(folder / "pic.bmp", bytes);
    EXPECT_EQ(ReadBitmap24(folder / "pic.bmp").pixels, Parse(bytes).pixels);
    // 60 bytes hold the headers and 6 bytes of the 64 that four rows of 16 need.
    test::WriteWholeFile(folder / "pic.bmp", bytes.substr(0, 60));
    EXPECT_THROW(ReadBitmap24(folder / "pic.bmp"), DatError);
}

// A collection of good (g), questionable (q) and bad (b) files from elsewhere.
const std::filesystem::path SuiteFolder = std::filesystem::path(DAT_TEST_DATA) / "bmpsuite";

std::vector<std::filesystem::path> SuiteFiles(const char* kind) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(SuiteFolder / kind)) {
        if (entry.path().extension() == ".bmp") {
            files.push_back(entry.path());
        }
    }
    // A directory iterator gives its entries in no fixed order; sorting makes the failures come
    // out in the same order on each run.
    std::sort(files.begin(), files.end());
    return files;
}

// The bit depth as the header kind places it, read independently of the reader.
int SuiteBitDepth(const std::filesystem::path& path) {
    const std::string bytes = test::ReadWholeFile(path);
    // Reads two bytes, low byte first, and gives 0 when they reach past the end, so a truncated
    // file counts as not being 24-bit instead of being read out of bounds.
    auto u16 = [&](size_t at) {
        return at + 2 <= bytes.size()
                   ? static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8
                   : 0;
    };
    const int infoLength = u16(14);
    // The depth sits 10 bytes into a 12-byte header and 14 bytes into the longer ones; with the
    // 14-byte file header before them that gives 24 and 28.
    return infoLength == 12 ? u16(24) : u16(28);
}

TEST(ReadBitmap24, RefusesEveryBadFileOfTheSuiteCleanly) {
    for (const auto& path : SuiteFiles("b")) {
        EXPECT_THROW(ReadBitmap24(path), DatError) << path.filename();
    }
}

TEST(ReadBitmap24, ReadsGoodAndQuestionableFilesAsQtDoesOrRefusesThem) {
    int read = 0;
    for (const char* kind : {"g", "q"}) {
        for (const auto& path : SuiteFiles(kind)) {
            const std::string name = std::string(kind) + "/" + path.filename().string();
            if (SuiteBitDepth(path) != 24) {
                EXPECT_THROW(ReadBitmap24(path), BitDepthError) << name;
                continue;
            }
            Bitmap24 bitmap;
            try {
                bitmap = ReadBitmap24(path);
            } catch (const BitDepthError&) {
                ADD_FAILURE() << name << ": a 24-bit file refused for its bit depth";
                continue;
            } catch (const DatError& error) {
                // A 24-bit file may be refused for some other reason, provided the message names
                // it.
                EXPECT_NE(std::string(error.what()).find(path.filename().string()), std::string::npos)
                    << name;
                continue;
            }
            ++read;
            // Converting gives one pixel format to compare with, whatever format Qt chose on
            // loading. A file Qt cannot load stays null through the conversion and is caught by
            // the next check.
            const QImage expected =
                QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(expected.isNull()) << name;
            // The sizes must agree before the loops, which index both pictures by the reader's
            // size. ASSERT ends the test at the first difference instead of reporting thousands of
            // pixels.
            ASSERT_EQ(bitmap.width, expected.width()) << name;
            ASSERT_EQ(bitmap.height, expected.height()) << name;
            for (int y = 0; y < bitmap.height; ++y) {
                for (int x = 0; x < bitmap.width; ++x) {
                    const QRgb colour = expected.pixel(x, y);
                    ASSERT_EQ(bitmap.at(x, y),
                              (Rgb{static_cast<uint8_t>(qRed(colour)), static_cast<uint8_t>(qGreen(colour)),
                                   static_cast<uint8_t>(qBlue(colour))}))
                        << name << " at " << x << "," << y;
                }
            }
        }
    }
    // Without this count the test would pass even if the reader refused all the 24-bit files.
    EXPECT_GE(read, 2); // the plain 24-bit files at least
}

} // namespace
} // namespace dat
