/*
 * Checks how a row of palette indexes is packed into a record: a two-byte length, high byte first
 * and counting itself, followed by codes. A run is its count and index, a run of 255 is the byte
 * 255 and its count, and a group of singles is 128 plus their number and then the indexes. Records
 * written out by hand fix the format and its limits, and PlainRecord, a second and simpler
 * encoder, is then compared with EncodeBitmapRow on random rows.
 */
#include "bitmap/BitmapRowEncoder.h"

#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace dat {
namespace {

using test::Bytes;

std::vector<uint8_t> Repeat(int count, uint8_t index) {
    return std::vector<uint8_t>(static_cast<size_t>(count), index);
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> row;
    for (const auto& part : parts) {
        row.insert(row.end(), part.begin(), part.end());
    }
    return row;
}

struct RowCase {
    const char* what;
    std::vector<uint8_t> row;
    std::string record;
};

TEST(EncodeBitmapRow, WritesTheCodesOfEachRun) {
    // In the first case the codes are 3 7, 255 1, 129 3, 2 4 and 129 5, ten bytes, so the length
    // is 12. With 126 equal pixels the run stops at 125, and the one left over joins the singles
    // after it as 131 6 1 2.
    const std::vector<RowCase> cases = {
        {"mixed runs", {7, 7, 7, 255, 3, 4, 4, 5}, Bytes({0, 12, 3, 7, 255, 1, 129, 3, 2, 4, 129, 5})},
        {"one pixel", {9}, Bytes({0, 4, 129, 9})},
        {"one pixel of 255", {255}, Bytes({0, 4, 255, 1})},
        {"300 of 255", Repeat(300, 255), Bytes({0, 8, 255, 125, 255, 125, 255, 50})},
        {"250 of 255", Repeat(250, 255), Bytes({0, 6, 255, 125, 255, 125})},
        {"300 equal", Repeat(300, 4), Bytes({0, 8, 125, 4, 125, 4, 50, 4})},
        {"126 equal then singles", Join({Repeat(126, 6), {1, 2}}), Bytes({0, 8, 125, 6, 131, 6, 1, 2})},
        {"single between runs", {5, 5, 9, 6, 6}, Bytes({0, 8, 2, 5, 129, 9, 2, 6})},
        {"singles around 255", {1, 2, 255, 255, 3}, Bytes({0, 9, 130, 1, 2, 255, 2, 129, 3})},
        {"run of 125 exactly", Repeat(125, 0), Bytes({0, 4, 125, 0})},
    };
    for (const RowCase& c : cases) {
        EXPECT_EQ(EncodeBitmapRow(c.row), c.record) << c.what;
    }
}

TEST(EncodeBitmapRow, SplitsLongStretchesOfSinglesIntoGroupsOf126) {
    std::vector<uint8_t> row;
    for (int i = 0; i < 300; ++i) {
        // Neighbours always differ, so no run can form and the 300 pixels split into groups of
        // 126, 126 and 48.
        row.push_back(static_cast<uint8_t>(i % 2 == 0 ? 10 : 20));
    }
    const std::string record = EncodeBitmapRow(row);
    ASSERT_EQ(record.size(), 2u + 3u + 300u);
    // The length is 2 for itself, 3 group bytes and 300 indexes: 1 * 256 + 49. The casts matter
    // because char may be signed, which would turn a byte such as 254 negative.
    EXPECT_EQ(static_cast<uint8_t>(record[0]) * 256 + static_cast<uint8_t>(record[1]), 305);
    EXPECT_EQ(static_cast<uint8_t>(record[2]), 128 + 126);
    EXPECT_EQ(static_cast<uint8_t>(record[2 + 127]), 128 + 126);
    EXPECT_EQ(static_cast<uint8_t>(record[2 + 254]), 128 + 48);
    // Every index in order, after taking the three group bytes out.
    std::string indexes = record.substr(3, 126) + record.substr(130, 126) + record.substr(257);
    EXPECT_EQ(indexes, std::string(row.begin(), row.end()));
}

TEST(EncodeBitmapRow, TheWidestRowStaysWithinTheLengthField) {
    std::vector<uint8_t> row;
    for (int i = 0; i < 32767; ++i) {
        // No two neighbours are equal, so no run shortens the row. It needs 261 groups, and the
        // record is 2 + 261 + 32767 = 33030 bytes: more than a signed 16-bit number holds, but
        // within an unsigned one.
        row.push_back(static_cast<uint8_t>(i % 3));
    }
    const std::string record = EncodeBitmapRow(row);
    EXPECT_EQ(static_cast<size_t>(static_cast<uint8_t>(record[0]) * 256 + static_cast<uint8_t>(record[1])),
              record.size());
}

// The codes written plainly, pixel by pixel: a run of up to 125 equal pixels, an escape
// run for 255, else a group of the single pixels that follow (each differs from the next
// one and is not 255), at most 126.
std::string PlainRecord(const std::vector<uint8_t>& row) {
    std::string codes;
    size_t x = 0;
    const auto runAt = [&](size_t at) {
        size_t run = 1;
        while (at + run < row.size() && row[at + run] == row[at] && run < 125) {
            ++run;
        }
        return run;
    };
    while (x < row.size()) {
        const size_t run = runAt(x);
        // A lone 255 is escaped too. The first byte tells the codes apart: 2 to 125 is a run, 129
        // to 254 a group, 255 the escape.
        if (row[x] == 255 || run >= 2) {
            codes += static_cast<char>(row[x] == 255 ? 255 : run);
            codes += static_cast<char>(row[x] == 255 ? run : row[x]);
            x += run;
            continue;
        }
        // The first pixel needs no test, since the branch above has shown that it is not 255 and
        // starts no run.
        std::string group(1, static_cast<char>(row[x++]));
        // The group closes before a pixel that begins a run: in 5 5 9 6 6 the 9 stands alone,
        // because the first 6 equals its neighbour. The test for the last pixel comes first so
        // that row[x + 1] is not read past the end.
        while (group.size() < 126 && x < row.size() && row[x] != 255 &&
               (x + 1 == row.size() || row[x + 1] != row[x])) {
            group += static_cast<char>(row[x++]);
        }
        codes += static_cast<char>(128 + group.size());
        codes += group;
    }
    const size_t length = codes.size() + 2;
    return std::string{static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} + codes;
}

TEST(EncodeBitmapRow, EqualsThePlainCodesOnRandomRows) {
    // A fixed seed, with plain remainders instead of library distributions, gives the same rows on
    // each run and platform, so a failing trial can be repeated.
    std::mt19937 random(77);
    for (int trial = 0; trial < 2000; ++trial) {
        // Few values (runs and 255s abound), stretches of singles, and long runs.
        const int values = 1 + trial % 5;
        const size_t width = 1 + random() % (trial % 10 == 0 ? 2000 : 300);
        std::vector<uint8_t> row;
        while (row.size() < width) {
            const uint8_t value = static_cast<uint8_t>(random() % 4 == 0 ? 255u : random() % values);
            // The repeat can be 0, which adds nothing; the outer loop goes on until the width is
            // reached. Repeats up to 299 pass the limit of 125.
            const size_t repeat = random() % 8 == 0 ? random() % 300 : 1 + random() % 2;
            for (size_t n = 0; n < repeat && row.size() < width; ++n) {
                row.push_back(value);
            }
            if (random() % 3 == 0) { // singles
                // Choosing by the parity of the position makes neighbours differ, and up to 199 of
                // them pass the group limit of 126.
                for (size_t n = random() % 200; n > 0 && row.size() < width; --n) {
                    row.push_back(static_cast<uint8_t>(row.size() % 2 == 0 ? 10 : 20));
                }
            }
        }
        ASSERT_EQ(EncodeBitmapRow(row), PlainRecord(row)) << "trial " << trial << " width " << width;
    }
}

} // namespace
} // namespace dat
