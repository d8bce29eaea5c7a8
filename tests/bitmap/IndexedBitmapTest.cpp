#include "bitmap/IndexedBitmap.h"

#include "BmpFixture.h"
#include "host/DatError.h"
#include "support/ArchiveBuilder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace dat {
namespace {

// An indexed bitmap file: headers, a colour table of `colours` entries, then pixelData
// as given (rows or compressed codes).
std::string IndexedBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                       const std::string& pixelData, int colours = 16) {
    const auto offset = static_cast<uint32_t>(54 + 4 * colours);
    std::string bytes = test::MakeBmp({width, height, bits, compression, offset, 40}, {});
    bytes.resize(offset);
    for (int c = 0; c < colours; ++c)
        bytes.replace(static_cast<size_t>(54 + 4 * c), 4, std::string{char(c), char(c), char(c), 0});
    bytes += pixelData;
    test::PutLittleEndian(bytes, 2, static_cast<uint32_t>(bytes.size()), 4);
    return bytes;
}

std::vector<uint8_t> Decode(const std::string& file) {
    const IndexedBitmap bitmap =
        DecodeIndexedBitmap({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, "pic.bmp");
    EXPECT_EQ(bitmap.indexes.size(), static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height));
    return bitmap.indexes;
}

std::string RefusalOf(const std::string& file) {
    try {
        Decode(file);
    } catch (const DatError& error) {
        return error.what();
    }
    return "";
}

TEST(IndexedBitmap, UncompressedRowsOfEveryDepthGiveTheirIndexesTopRowFirst) {
    // 3 x 2 pictures, file rows bottom-up (or top-down with a negative height), each
    // row padded to four bytes; the leftmost pixel sits in the highest bits.
    struct Case {
        uint16_t bits;
        int32_t height;
        std::string rows;
        std::vector<uint8_t> indexes;
    };
    const Case cases[] = {
        {1, 2, test::Bytes({0b10100000, 0, 0, 0, 0b01100000, 0, 0, 0}), {0, 1, 1, 1, 0, 1}},
        {2, 2, test::Bytes({0b11100100, 0, 0, 0, 0b00011011, 0, 0, 0}), {0, 1, 2, 3, 2, 1}},
        {4, 2, test::Bytes({0xAB, 0xC0, 0, 0, 0x12, 0x30, 0, 0}), {1, 2, 3, 10, 11, 12}},
        {8, 2, test::Bytes({7, 8, 9, 0, 250, 251, 255, 0}), {250, 251, 255, 7, 8, 9}},
        {8, -2, test::Bytes({7, 8, 9, 0, 250, 251, 255, 0}), {7, 8, 9, 250, 251, 255}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Decode(IndexedBmp(3, test.height, test.bits, 0, test.rows)), test.indexes)
            << test.bits << " bits, height " << test.height;
}

// The colour table: as many entries as the colours used field says (all that the depth
// names for 0 or more), none past the pixel data, three bytes each under the oldest header.
TEST(IndexedBitmap, GivesItsColourTableAsTheFileHoldsIt) {
    struct Case {
        const char* what;
        uint32_t infoLength;
        uint32_t coloursUsed;
        int entriesWritten;
        size_t expected;
    };
    const Case cases[] = {
        {"all that 4 bits name", 40, 0, 16, 16},
        {"the colours used", 40, 3, 16, 3},
        {"more used than 4 bits name", 40, 300, 16, 16},
        {"no room past the pixel data", 40, 0, 5, 5},
        {"the oldest header", 12, 0, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int entryBytes = c.infoLength == 12 ? 3 : 4;
        const auto offset =
            static_cast<uint32_t>(14 + c.infoLength) + static_cast<uint32_t>(entryBytes * c.entriesWritten);
        std::string bytes(14 + c.infoLength, '\0');
        bytes[0] = 'B';
        bytes[1] = 'M';
        test::PutLittleEndian(bytes, 10, offset, 4);
        test::PutLittleEndian(bytes, 14, c.infoLength, 4);
        if (c.infoLength == 12) {
            test::PutLittleEndian(bytes, 18, 2, 2);
            test::PutLittleEndian(bytes, 20, 1, 2);
            test::PutLittleEndian(bytes, 22, 1, 2);
            test::PutLittleEndian(bytes, 24, 4, 2);
        } else {
            test::PutLittleEndian(bytes, 18, 2, 4);
            test::PutLittleEndian(bytes, 22, 1, 4);
            test::PutLittleEndian(bytes, 26, 1, 2);
            test::PutLittleEndian(bytes, 28, 4, 2);
            test::PutLittleEndian(bytes, 46, c.coloursUsed, 4);
        }
        for (int entry = 0; entry < c.entriesWritten; ++entry) {
            bytes += std::string{char(entry), char(entry + 100), char(entry + 200)}; // blue, green, red
            if (entryBytes == 4)
                bytes += '\0';
        }
        bytes += test::Bytes({0x12, 0, 0, 0});
        const IndexedBitmap bitmap =
            DecodeIndexedBitmap({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, "pic.bmp");
        EXPECT_EQ(bitmap.indexes, (std::vector<uint8_t>{1, 2}));
        ASSERT_EQ(bitmap.colours.size(), c.expected);
        for (size_t entry = 0; entry < c.expected; ++entry)
            EXPECT_EQ(bitmap.colours[entry],
                      (Rgb{static_cast<uint8_t>(entry + 200), static_cast<uint8_t>(entry + 100),
                           static_cast<uint8_t>(entry)}));
    }
}

TEST(IndexedBitmap, RunLengthCodesGiveTheirPixels) {
    // RLE8 4 x 2: bottom row a run of 3 and an absolute group of 3 (padded to an even
    // count) of which one pixel fits, end of line; top row an absolute group of 4, end.
    EXPECT_EQ(
        Decode(IndexedBmp(4, 2, 8, 1, test::Bytes({3, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 4, 9, 8, 7, 6, 0, 1}))),
        (std::vector<uint8_t>{9, 8, 7, 6, 7, 7, 7, 1}));
    // RLE4 4 x 1: a run alternates the two nibbles; absolute nibbles padded to 16 bits.
    EXPECT_EQ(Decode(IndexedBmp(4, 1, 4, 2, test::Bytes({3, 0x5A, 0, 3, 0x12, 0x30, 0, 1}))),
              (std::vector<uint8_t>{5, 10, 5, 1}));
    // Runs past the right edge draw nothing beyond it.
    EXPECT_EQ(Decode(IndexedBmp(2, 1, 8, 1, test::Bytes({9, 4, 0, 1}))), (std::vector<uint8_t>{4, 4}));
}

TEST(IndexedBitmap, RefusesFilesThatDoNotHoldTheirPixels) {
    const std::string full8 = IndexedBmp(4, 4, 8, 0, std::string(16, '\x05'));
    struct Case {
        const char* what;
        std::string file;
        const char* fault;
    };
    const Case cases[] = {
        {"rows cut short", full8.substr(0, full8.size() - 5), "need 16 bytes"},
        {"rows all missing", IndexedBmp(4, 4, 8, 0, "\x01"), "need 16 bytes"},
        {"RLE8 ending at once", IndexedBmp(4, 4, 8, 1, test::Bytes({0, 1})), "gives 0 of the 4 x 4 pixels"},
        {"RLE8 running out", IndexedBmp(4, 1, 8, 1, test::Bytes({2, 7})), "gives 2 of the 4 x 1 pixels"},
        {"RLE8 skipping by end of line", IndexedBmp(2, 2, 8, 1, test::Bytes({2, 7, 0, 0, 0, 0, 0, 1})),
         "gives 2 of"},
        {"RLE8 skipping by delta", IndexedBmp(4, 1, 8, 1, test::Bytes({0, 2, 2, 0, 2, 7, 0, 1})),
         "gives 2 of"},
        {"RLE8 absolute group past the end", IndexedBmp(4, 1, 8, 1, test::Bytes({0, 4, 1, 2})),
         "ends inside a run of 4"},
        {"RLE8 at another depth", IndexedBmp(4, 1, 4, 1, test::Bytes({4, 0, 0, 1})),
         "compression 1 at 4 bits"},
        {"RLE top-down", IndexedBmp(4, -1, 8, 1, test::Bytes({4, 0, 0, 1})), "top-down"},
        {"unknown header",
         [] {
             std::string file = IndexedBmp(1, 1, 8, 0, std::string(4, '\0'));
             test::PutLittleEndian(file, 14, 41, 4);
             return file;
         }(),
         "41 bytes"},
        {"no bitmap", "GIF89a and more bytes than a header", "not a bitmap"},
        {"too large", IndexedBmp(40000, 1, 8, 0, std::string(40000, '\0')), "larger than a picture"},
        {"offset inside the headers",
         [] {
             std::string file = IndexedBmp(1, 1, 8, 0, std::string(4, '\0'));
             test::PutLittleEndian(file, 10, 20, 4);
             return file;
         }(),
         "inside the headers"},
    };
    for (const Case& test : cases) {
        const std::string refusal = RefusalOf(test.file);
        EXPECT_NE(refusal.find(test.fault), std::string::npos) << test.what << ": " << refusal;
        EXPECT_EQ(refusal.rfind("pic.bmp: ", 0), 0u) << test.what << ": " << refusal;
    }
}

TEST(IndexedBitmap, ReadsFromAFileOnlyWhatThePixelsNeed) {
    test::TempFolder temp;
    // A 2 x 1 picture followed by a megabyte of padding, and its size refused by the caller.
    test::WriteWholeFile(temp / "pic.bmp",
                         IndexedBmp(2, 1, 8, 0, test::Bytes({4, 5, 0, 0}) + std::string(1 << 20, 'x')));
    EXPECT_EQ(ReadIndexedBitmap(temp / "pic.bmp").indexes, (std::vector<uint8_t>{4, 5}));
    EXPECT_THROW(ReadIndexedBitmap(temp / "pic.bmp", [](int, int) { throw DatError("refused"); }), DatError);
    EXPECT_THROW(ReadIndexedBitmap(temp / "none.bmp"), DatError);
    EXPECT_FALSE(std::filesystem::exists(temp / "none.bmp"));
}

// The bitmap suite: every indexed file Qt reads as the same indexes, or refused.
const std::filesystem::path SuiteFolder = std::filesystem::path(DAT_TEST_DATA) / "bmpsuite";

TEST(IndexedBitmap, ReadsTheSuiteAsQtDoesOrRefusesWhatItsFilesDoNotHold) {
    int read = 0;
    for (const char* kind : {"g", "q", "b"}) {
        for (const auto& entry : std::filesystem::directory_iterator(SuiteFolder / kind)) {
            const auto& path = entry.path();
            const std::string name = std::string(kind) + "/" + path.filename().string();
            const std::string bytes = test::ReadWholeFile(path);
            IndexedBitmap bitmap;
            try {
                bitmap = DecodeIndexedBitmap({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                                             path.filename().string());
            } catch (const DatError& error) {
                // Good files with palette indexes must be read; RLE files that skip pixels may not.
                const QImage qt(QString::fromStdString(path.string()));
                const bool indexedGood = std::string(kind) == "g" && !qt.isNull() && qt.colorCount() > 0;
                EXPECT_FALSE(indexedGood) << name << ": " << error.what();
                continue;
            }
            ++read;
            const QImage qt(QString::fromStdString(path.string()));
            // Bad files whose faults lie in fields the indexes do not depend on may be read.
            static const std::set<std::string> harmless = {
                "b/badpalettesize.bmp", "b/badplanes.bmp", "b/badfilesize.bmp", "b/pal8badindex.bmp",
                "b/baddens1.bmp",       "b/baddens2.bmp",  "b/badbitssize.bmp"};
            if (std::string(kind) == "b") {
                EXPECT_TRUE(harmless.count(name)) << name << " was read";
            }
            if (std::string(kind) != "g" || qt.isNull() || qt.colorCount() == 0)
                continue; // questionable files only need to be read or refused cleanly
            ASSERT_EQ(bitmap.width, qt.width()) << name;
            ASSERT_EQ(bitmap.height, qt.height()) << name;
            // Qt may reorder a two-colour table, so the colours are compared: each index
            // looked up in the file's own colour table (BGRX, or BGR after a 12-byte header).
            const size_t infoLength = static_cast<uint8_t>(bytes[14]);
            const size_t entrySize = infoLength == 12 ? 3 : 4;
            auto colourOf = [&](uint8_t index) {
                const size_t at = 14 + infoLength + entrySize * index;
                if (at + 3 > bytes.size())
                    return qRgb(0, 0, 0);
                return qRgb(static_cast<uint8_t>(bytes[at + 2]), static_cast<uint8_t>(bytes[at + 1]),
                            static_cast<uint8_t>(bytes[at]));
            };
            for (int y = 0; y < bitmap.height; ++y)
                for (int x = 0; x < bitmap.width; ++x)
                    ASSERT_EQ(colourOf(bitmap.indexes[static_cast<size_t>(y * bitmap.width + x)]),
                              qt.pixel(x, y) | 0xFF000000u)
                        << name << " at " << x << "," << y;
        }
    }
    EXPECT_GE(read, 15);
}

} // namespace
} // namespace dat
