#include "bitmap/BitmapRowEncoder.h"

#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace dat {
namespace {

using test::Bytes;

std::vector<uint8_t> Repeat(int count, uint8_t index) { return std::vector<uint8_t>(static_cast<size_t>(count), index); }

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
        row.push_back(static_cast<uint8_t>(i % 2 == 0 ? 10 : 20));
    }
    const std::string record = EncodeBitmapRow(row);
    ASSERT_EQ(record.size(), 2u + 3u + 300u);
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
        row.push_back(static_cast<uint8_t>(i % 3));
    }
    const std::string record = EncodeBitmapRow(row);
    EXPECT_EQ(static_cast<size_t>(static_cast<uint8_t>(record[0]) * 256 + static_cast<uint8_t>(record[1])),
              record.size());
}

} // namespace
} // namespace dat
