#include "archive/FieldAccess.h"

#include "OpenArchive.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

using test::Bytes;

struct FieldCase {
    int32_t position;
    int count;
    uint32_t value;
    std::string hexText;
    std::string rawText;
};

TEST(ReadField, GivesValueHexAndRawTextAndAdvancesThePosition) {
    test::TempFolder folder;
    // Positions 1..10 filler, 11 a 4-byte number, 15 FF FF, 17 0A, 18 "RLEi", 22 AB CD at the very end.
    const std::string file =
        "0123456789" + Bytes({0x00, 0x00, 0x04, 0xD2, 0xFF, 0xFF, 0x0A}) + "RLEi" + Bytes({0xAB, 0xCD});
    FileChannel channel = test::OpenArchive(folder, file);

    const FieldCase cases[] = {
        {11, 4, 1234, "000004D2", Bytes({0x00, 0x00, 0x04, 0xD2})},
        {15, 2, 65535, "FFFF", Bytes({0xFF, 0xFF})},
        {17, 1, 10, "0A", Bytes({0x0A})},
        {18, 4, 0x524C4569, "524C4569", "RLEi"},
        {5, 0, 0, "", ""},
        // A field longer than four bytes gives its last four bytes' number.
        {11, 6, 0x04D2FFFF, "000004D2FFFF", Bytes({0x00, 0x00, 0x04, 0xD2, 0xFF, 0xFF})},
        // Bytes past the end of the file read as zeros.
        {22, 4, 0xABCD0000, "ABCD0000", Bytes({0xAB, 0xCD, 0, 0})},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE("position " + std::to_string(c.position) + ", count " + std::to_string(c.count));
        int32_t position = c.position;
        // Stale outputs from an earlier call must not leak into this one.
        uint32_t value = 77;
        std::string hexText = "stale";
        std::string rawText = "stale";
        ReadField(channel, position, c.count, value, hexText, rawText);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(hexText, c.hexText);
        EXPECT_EQ(rawText, c.rawText);
        EXPECT_EQ(position, c.position + c.count);
    }
}

TEST(LongToBytes, GivesFourBigEndianBytes) {
    const std::pair<int64_t, std::string> cases[] = {
        {1234, Bytes({0x00, 0x00, 0x04, 0xD2})},
        {0, Bytes({0, 0, 0, 0})},
        {2147483647, Bytes({0x7F, 0xFF, 0xFF, 0xFF})},
        {0x01020304, Bytes({1, 2, 3, 4})},
    };
    for (const auto& [number, bytes] : cases)
        EXPECT_EQ(LongToBytes(number), bytes) << number;
}

} // namespace
} // namespace dat
