/*
 * Reads numbers and text from byte strings held in memory and checks each result by hand-worked
 * values. A reader carries a position and a failure state from one call to the next, so the order
 * of the reads matters. The functions for fixed places keep no such state.
 */
#include "archive/ByteReader.h"

#include <gtest/gtest.h>

#include <limits>

namespace dat {
namespace {

TEST(ByteReader, ReadsBothByteOrdersAndRawRuns) {
    // The literal is split because a hex escape takes every hex digit after it, and would swallow
    // "abc".
    ByteReader reader(std::string_view("\x12\x34\x56\x78\x9A\xBC"
                                       "abc",
                                       9));
    EXPECT_EQ(reader.be16(), 0x1234);
    EXPECT_EQ(reader.le16(), 0x7856);
    reader.seek(0);
    EXPECT_EQ(reader.be32(), 0x12345678u);
    reader.seek(2);
    // From position 2 the bytes are 56 78 9A BC; the lowest comes first, giving BC9A7856.
    EXPECT_EQ(reader.le32(), 0xBC9A7856u);
    EXPECT_EQ(reader.text(3), "abc");
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(reader.remaining(), 0);
}

TEST(ByteReader, AReadPastTheEndFailsForGoodAndGivesZeros) {
    ByteReader reader(std::string_view("\x01\x02\x03", 3));
    EXPECT_EQ(reader.be32(), 0u) << "three bytes cannot make four";
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.u8(), 0) << "the failure sticks, even where a byte would be there";
    EXPECT_TRUE(reader.text(1).empty());

    ByteReader far(std::string_view("ab", 2));
    far.skip(std::numeric_limits<int64_t>::max()); // no overflow of the position
    EXPECT_FALSE(far.ok());
    ByteReader negative(std::string_view("ab", 2));
    negative.skip(-1);
    EXPECT_FALSE(negative.ok());
    ByteReader beyond(std::string_view("ab", 2), 3);
    EXPECT_FALSE(beyond.ok());
}

TEST(ByteReader, FieldsAtFixedPlacesAndTheirWriting) {
    std::string bytes;
    AppendBigEndian32(bytes, 0x01020304u);
    AppendBigEndian16(bytes, 0x0506);
    EXPECT_EQ(bytes, std::string("\x01\x02\x03\x04\x05\x06", 6));
    // Overwrites the last four of the six bytes, leaving 01 02 in front.
    PutBigEndian32(bytes, 2, 0xA0B0C0D0u);
    EXPECT_EQ(BigEndian32At(bytes, 2), 0xA0B0C0D0u);
    EXPECT_EQ(BigEndian16At(bytes, 0), 0x0102);
    EXPECT_EQ(BigEndian32At(bytes, 3), 0u) << "a field the bytes do not hold reads as zero";
}

} // namespace
} // namespace dat
