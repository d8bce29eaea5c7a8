/*
 * Feeds hand-made byte strings to RowReader and checks the pixels, the report on each code and the
 * record of each row. record() puts the length in front of a row's codes, and readRows() takes
 * several rows in turn from one reader, which carries its position from row to row. The cases go
 * from the plain code forms to a code that borrows a byte from the next record, and on to rows
 * that run past the end of the bytes.
 */
#include "image/RowReader.h"

#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace dat {
namespace {

using test::Bytes;

constexpr int None = -1; // a pixel no code reached

struct ReadRows {
    std::vector<std::vector<int>> pixels; // per row, None where unreached
    std::vector<RowRecord> records;
    // The codes of all rows in one list, in reading order; nothing marks where a row ends.
    std::vector<RowCode> codes;
};

// Reads rows from bytes held in memory; the first record starts at position 1.
ReadRows readRows(const std::string& bytes, int width, int rows) {
    ReadRows result;
    RowReader reader({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, 1, width);
    for (int y = 0; y < rows; ++y) {
        std::vector<int> row(static_cast<size_t>(width), None);
        // The callback fills the row while readRow runs, and the record it returns is kept. at()
        // throws when a code reaches past the width, so a count that was not clipped fails the
        // test. A code of count 0 skips the loop, so its column may lie past the width.
        result.records.push_back(reader.readRow([&](const RowCode& code) {
            result.codes.push_back(code);
            for (int i = 0; i < code.count; ++i)
                row.at(static_cast<size_t>(code.column - 1 + i)) = code.index;
        }));
        result.pixels.push_back(row);
    }
    return result;
}

// The stored length counts its own two bytes: six code bytes give 00 08.
std::string record(const std::string& codes) {
    return test::BigEndian16(static_cast<uint16_t>(codes.size() + 2)) + codes;
}

struct RowCase {
    const char* what;
    int width;
    std::string codes;
    std::vector<int> pixels;
};

TEST(RowReader, ReadsEachCodeFormOfARow) {
    // Whether a byte is a count depends on the columns still open. At width 4 the 9 is too long
    // and becomes a pixel of index 9; the 4 after it has three columns left and becomes a pixel
    // too. A group header stands for 128 plus its number of codes, so 131 takes three.
    const std::vector<RowCase> cases = {
        {"run, one-code group, escape", 4, Bytes({2, 7, 129, 9, 255, 1}), {7, 7, 9, 255}},
        {"counts too long for the column are single pixels", 4, Bytes({9, 4}), {9, 4, None, None}},
        {"130 5 is no group when one code follows", 4, Bytes({130, 5}), {130, 5, None, None}},
        {"escape run clipped at the width", 4, Bytes({255, 10}), {255, 255, 255, 255}},
        {"literal group of two", 3, Bytes({130, 7, 8}), {7, 8, None}},
        {"an escape inside a group counts as one code", 4, Bytes({131, 1, 255, 2, 3}), {1, 255, 255, 3}},
        {"header bytes inside a group are single pixels", 3, Bytes({131, 200, 129, 7}), {200, 129, 7}},
        {"a run of count 0 draws nothing", 3, Bytes({0, 5, 3, 6}), {6, 6, 6}},
        {"a single pixel past the width draws nothing", 2, Bytes({2, 5, 7}), {5, 5}},
        {"a run that just fits", 3, Bytes({3, 200}), {200, 200, 200}},
        {"an escape of count 0 draws nothing", 2, Bytes({255, 0, 2, 1}), {1, 1}},
    };
    for (const RowCase& row : cases) {
        const ReadRows read = readRows(record(row.codes), row.width, 1);
        EXPECT_EQ(read.pixels[0], row.pixels) << row.what;
        EXPECT_FALSE(read.records[0].spills) << row.what;
        // The record starts at 1 and its length takes two bytes, so two code bytes put the next
        // row at 5.
        EXPECT_EQ(read.records[0].nextRowPosition, static_cast<int64_t>(row.codes.size() + 3)) << row.what;
    }
}

TEST(RowReader, ReportsKindColumnCountAndBytesOfEveryCode) {
    const ReadRows read = readRows(record(Bytes({2, 7, 129, 9, 255, 1, 4})), 4, 1);
    struct Expected {
        CodeKind kind;
        int column, count, index, offsetInRow, length;
    };
    // Offsets count from 0 after the length bytes. The header 129 at offset 2 fills no column, so
    // the 9 that follows it is reported at the same column 3.
    const std::vector<Expected> expected = {
        {CodeKind::Run, 1, 2, 7, 0, 2},    {CodeKind::GroupHeader, 3, 0, 0, 2, 1},
        {CodeKind::Single, 3, 1, 9, 3, 1}, {CodeKind::Escape, 4, 1, 255, 4, 2},
        {CodeKind::Single, 5, 0, 4, 6, 1}, // past the width: a code that sets nothing
    };
    ASSERT_EQ(read.codes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const RowCode& code = read.codes[i];
        EXPECT_EQ(code.kind, expected[i].kind) << i;
        EXPECT_EQ(code.column, expected[i].column) << i;
        EXPECT_EQ(code.count, expected[i].count) << i;
        EXPECT_EQ(code.index, expected[i].index) << i;
        EXPECT_EQ(code.offsetInRow, expected[i].offsetInRow) << i;
        EXPECT_EQ(code.position, 3 + expected[i].offsetInRow) << i;
        EXPECT_EQ(code.length, expected[i].length) << i;
    }
}

TEST(RowReader, TwoByteCodeAtTheRowsEndTakesItsSecondByteFromTheNextRecord) {
    // Row 1 has the single code byte 2; its index 9 is the next record's first byte, so
    // row 2 starts one byte later, at 00 04 02 06.
    const ReadRows read = readRows(Bytes({0, 3, 2, 9, 0, 4, 2, 6}), 2, 2);
    EXPECT_EQ(read.pixels[0], (std::vector<int>{9, 9}));
    EXPECT_TRUE(read.records[0].spills);
    // The length alone would give 1 + 3 = 4; the borrowed byte moves the next row on to 5.
    EXPECT_EQ(read.records[0].nextRowPosition, 5);
    EXPECT_EQ(read.pixels[1], (std::vector<int>{6, 6}));
    EXPECT_EQ(read.codes[0].offsetInRow + read.codes[0].length, 2); // one past the row's single code byte
}

TEST(RowReader, RowLengthsBelowTwoHoldNoCodes) {
    // Lengths 0 and 1 still take up their two bytes, so the rows start at 1, 3 and 5. The code
    // count is the length less 2, hence -1 for the second row. The third row has the one code byte
    // 1 and takes its index 5 from behind its end.
    const ReadRows read = readRows(Bytes({0, 0, 0, 1, 0, 3, 1, 5}), 1, 3);
    EXPECT_EQ(read.pixels[2], std::vector<int>{5});
    EXPECT_EQ(read.records[1].codeCount, -1);
    EXPECT_EQ(read.records[2].lengthPosition, 5);
}

// Rows running past the end are finished without reading the zeros one by one; the
// result must be what the zeros themselves give.
TEST(RowReader, RowsPastTheEndReadAsTheirZeroBytesWould) {
    // The fixed seed gives the same trials on each run, so a trial number in a failure can be
    // found again.
    std::mt19937 random(20240601);
    for (int trial = 0; trial < 400; ++trial) {
        const int width = 1 + static_cast<int>(random() % 40);
        const int rows = 1 + static_cast<int>(random() % 6);
        std::string bytes;
        const size_t length = random() % 60;
        for (size_t i = 0; i < length; ++i) {
            const auto pick = random() % 10;
            // Three bytes in ten are zero and two in ten lie from 128 to 131, which makes short
            // rows and small groups frequent; the rest take any value.
            bytes.push_back(static_cast<char>(pick < 3 ? 0 : pick < 5 ? 128 + random() % 4 : random() % 256));
        }
        if (bytes.size() >= 2 && trial % 2 == 0)
            bytes[0] = 0, bytes[1] = static_cast<char>(40 + random() % 100); // a row longer than the bytes
        const ReadRows cut = readRows(bytes, width, rows);
        const ReadRows padded = readRows(bytes + std::string(1000, '\0'), width, rows);
        // Pixels, next positions and spills are compared, but not the lists of codes, since a row
        // finished early need not report the zeros it skipped.
        ASSERT_EQ(cut.pixels, padded.pixels) << "trial " << trial;
        for (int y = 0; y < rows; ++y) {
            EXPECT_EQ(cut.records[y].nextRowPosition, padded.records[y].nextRowPosition) << trial;
            EXPECT_EQ(cut.records[y].spills, padded.records[y].spills) << trial;
        }
    }
}

TEST(RowReader, AFileEndingEarlyIsReadQuickly) {
    // A row that claims 65535 bytes of a 5-byte file, then 32766 rows wholly past its end.
    const std::string bytes = Bytes({0xFF, 0xFF, 131, 5, 6});
    // The reader is driven directly and no pixel rows are kept; 32767 rows of that width would
    // take about 4 GB as ints.
    RowReader reader({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, 1, 32767);
    std::vector<int> first;
    int64_t drawn = 0;
    for (int y = 1; y <= 32767; ++y) {
        reader.readRow([&](const RowCode& code) {
            if (y == 1)
                for (int i = 0; i < code.count; ++i)
                    first.push_back(code.index);
            drawn += code.count;
        });
    }
    EXPECT_EQ(first, (std::vector<int>{5, 6, 0})); // the group's third code is a zero past the end
    EXPECT_EQ(drawn, 3);
}

} // namespace
} // namespace dat
