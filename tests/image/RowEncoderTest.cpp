/*
 * Checks EncodeRow in two ways: against records written out byte by byte, and by reading its
 * output back through RowReader. The helper decode also checks the reader's account of the record,
 * so a wrong length fails even when the pixels agree. Random rows of four kinds are tried at
 * widths around the limits of the codes, with the default limits and with others. The last test
 * joins two rows with EncodeRows.
 */
#include "image/RowEncoder.h"

#include "image/RowReader.h"
#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace dat {
namespace {

using test::Bytes;

std::vector<uint8_t> pixels(std::initializer_list<int> values) {
    std::vector<uint8_t> row;
    for (int v : values)
        row.push_back(static_cast<uint8_t>(v));
    return row;
}

std::string encode(const std::vector<uint8_t>& row, const RowEncoding& encoding = {}) {
    return EncodeRow(row, encoding);
}

TEST(RowEncoder, WritesRunsEscapesAndLiteralGroups) {
    struct Case {
        std::vector<uint8_t> row;
        std::string record;
    };
    // A record is a two-byte length that counts itself, then codes. A byte from 1 to 128 is a run
    // count followed by its index; 129 to 254 is 128 plus the number of single pixels that follow;
    // 255 is followed by a count of pixels of index 255. So 5 5 5 9 255 3 3 becomes 3 5, 129 9,
    // 255 1, 2 3: eight bytes, and length 10.
    const std::vector<Case> cases = {
        {std::vector<uint8_t>(60, 7), Bytes({0, 4, 60, 7})},
        {std::vector<uint8_t>(5, 255), Bytes({0, 4, 255, 5})},
        {pixels({1, 2, 1, 2}), Bytes({0, 7, 132, 1, 2, 1, 2})},
        {pixels({5, 5, 5, 9, 255, 3, 3}), Bytes({0, 10, 3, 5, 129, 9, 255, 1, 2, 3})},
        {pixels({4, 255, 6}), Bytes({0, 8, 129, 4, 255, 1, 129, 6})},
        {pixels({1, 3, 3, 2}), Bytes({0, 8, 129, 1, 2, 3, 129, 2})},
        {pixels({0}), Bytes({0, 4, 129, 0})},
        {pixels({255}), Bytes({0, 4, 255, 1})},
        {std::vector<uint8_t>(128, 9), Bytes({0, 4, 128, 9})},
        // Beyond the limits of a single code:
        {std::vector<uint8_t>(129, 9), Bytes({0, 6, 128, 9, 1, 9})},
        {std::vector<uint8_t>(300, 255), Bytes({0, 6, 255, 255, 255, 45})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encode(c.row), c.record) << "row of " << c.row.size();
}

TEST(RowEncoder, SplitsLongStretchesOfSinglePixelsIntoGroupsOf126) {
    // Alternating 0 and 1 leaves no runs to shorten the row. A group of 127 would need the header
    // 128 + 127 = 255, which already marks runs of 255, so the last pixel gets a group of its own.
    std::vector<uint8_t> row;
    for (int i = 0; i < 127; ++i)
        row.push_back(static_cast<uint8_t>(i % 2));
    const std::string record = encode(row);
    ASSERT_EQ(record.size(), 2u + 1 + 126 + 1 + 1);
    EXPECT_EQ(static_cast<uint8_t>(record[2]), 128 + 126);
    // The first group takes 1 + 126 bytes after the length, which puts the second header at 2 +
    // 127.
    EXPECT_EQ(static_cast<uint8_t>(record[2 + 127]), 129);
}

// Reads one record back through the decoders' row reader; every pixel must be reached and
// the record must end exactly where its length says.
std::vector<uint8_t> decode(const std::string& record, int width) {
    // Pixels start at 0, which is also a valid index, so only the flags tell a missed pixel from a
    // decoded 0.
    std::vector<uint8_t> row(static_cast<size_t>(width), 0);
    std::vector<uint8_t> reached(static_cast<size_t>(width), 0);
    // Positions in the data and columns in a row both start at 1, hence the - 1 below and the + 1
    // in the check of the next row's position.
    RowReader reader({reinterpret_cast<const uint8_t*>(record.data()), record.size()}, 1, width);
    const RowRecord read = reader.readRow([&](const RowCode& code) {
        for (int i = 0; i < code.count; ++i) {
            row[static_cast<size_t>(code.column - 1 + i)] = code.index;
            reached[static_cast<size_t>(code.column - 1 + i)] = 1;
        }
    });
    EXPECT_EQ(read.rowLength, record.size());
    EXPECT_FALSE(read.spills);
    EXPECT_FALSE(read.finishedPastEnd);
    EXPECT_EQ(read.nextRowPosition, static_cast<int64_t>(record.size()) + 1);
    EXPECT_EQ(reached, std::vector<uint8_t>(static_cast<size_t>(width), 1));
    return row;
}

// Rows of one kind of content: long runs (255 among them), long stretches of single
// pixels, 255 alternating with other indexes (the costliest row), or a mixture.
std::vector<uint8_t> randomRow(std::mt19937& random, int width, int kind) {
    std::vector<uint8_t> row;
    auto index = [&](bool allow255) {
        // The remainder by 255 gives 0 to 254, so 255 comes only from the first branch.
        return static_cast<uint8_t>(allow255 && random() % 3 == 0 ? 255 : random() % 255);
    };
    while (static_cast<int>(row.size()) < width) {
        switch (kind) {
        case 0: { // runs up to 600 pixels
            const uint8_t v = index(true);
            row.insert(row.end(), 1 + random() % 600, v);
            break;
        }
        case 1: // single pixels, rarely equal neighbours
            row.push_back(static_cast<uint8_t>(random() % 254));
            break;
        case 2:
            row.push_back(row.size() % 2 ? 255 : static_cast<uint8_t>(random() % 255));
            break;
        default: {
            const auto pick = random() % 4;
            const uint8_t v = index(true);
            row.insert(row.end(), pick == 0 ? 1 + random() % 300 : 1, v);
        }
        }
    }
    // The last run may overshoot the width, so the row is cut back to it.
    row.resize(static_cast<size_t>(width));
    return row;
}

TEST(RowEncoder, EveryRowReadsBackExactlyAtEdgeWidths) {
    // The fixed seed gives the same rows on each run. One generator serves the whole loop, so
    // adding a width changes the rows that come after it.
    std::mt19937 random(4242);
    for (int width : {1, 2, 3, 126, 127, 128, 129, 255, 256, 257, 1000, 32766, 32767}) {
        for (int kind = 0; kind < 4; ++kind) {
            const std::vector<uint8_t> row = randomRow(random, width, kind);
            ASSERT_EQ(decode(encode(row), width), row) << "width " << width << " kind " << kind;
        }
    }
    // Whole rows of one index at the edge lengths.
    for (int width : {1, 126, 127, 128, 129, 255, 256, 32767})
        for (int v : {0, 128, 129, 254, 255}) {
            // Apart from 0, these indexes are also code bytes at the edges of their ranges, so a
            // reader that took an index for a code would fail here.
            const std::vector<uint8_t> row(static_cast<size_t>(width), static_cast<uint8_t>(v));
            ASSERT_EQ(decode(encode(row), width), row) << width << " of " << v;
        }
}

TEST(RowEncoder, TheCostliestRowStillFitsItsLengthField) {
    // 32767 pixels alternating between 255 and another index take two bytes each in the
    // usual codes, one more than the row length can count.
    std::vector<uint8_t> row(32767);
    // At two bytes a pixel plus the length this row would take 65536 bytes, and a two-byte length
    // can't hold that.
    for (size_t x = 0; x < row.size(); ++x)
        row[x] = x % 2 ? 255 : static_cast<uint8_t>(x % 200);
    const std::string record = encode(row);
    EXPECT_LE(record.size(), 65535u);
    EXPECT_EQ(decode(record, 32767), row);
}

TEST(RowEncoder, OtherCodeLimitsStillReadBackExactly) {
    std::mt19937 random(77);
    // The limits are for runs, groups and escapes, in that order. The last set lies outside what
    // the codes can express, yet its rows must read back too. With 1, 1, 1 each pixel would cost
    // two bytes, too many at width 32767, so the encoder can't keep to those limits there.
    const std::vector<RowEncoding> encodings = {
        {1, 1, 1}, {2, 5, 7}, {64, 126, 128}, {128, 1, 255}, {0, 500, 900}};
    for (const RowEncoding& encoding : encodings) {
        for (int width : {1, 127, 129, 256, 32767}) {
            for (int kind = 0; kind < 4; ++kind) {
                const std::vector<uint8_t> row = randomRow(random, width, kind);
                ASSERT_EQ(decode(encode(row, encoding), width), row)
                    << encoding.maxRunLength << "/" << encoding.maxGroupLength << "/"
                    << encoding.maxEscapeLength << " width " << width << " kind " << kind;
            }
        }
    }
    // Shorter runs split where asked.
    EXPECT_EQ(encode(std::vector<uint8_t>(100, 3), {64, 126, 255}), Bytes({0, 6, 64, 3, 36, 3}));
}

TEST(RowEncoder, EncodeRowsJoinsTheRecordsTopRowFirst) {
    PixelGrid grid(2, 2, 0);
    grid.set(1, 1, 4);
    grid.set(2, 1, 4);
    grid.set(1, 2, 1);
    grid.set(2, 2, 255);
    // Nothing separates the records; the first length, 4, is what tells a reader where the second
    // begins.
    EXPECT_EQ(EncodeRows(grid), Bytes({0, 4, 2, 4, 0, 6, 129, 1, 255, 1}));
}

} // namespace
} // namespace dat
