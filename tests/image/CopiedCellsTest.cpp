/*
 * Checks that a block of copied cells and its palette survive being turned into bytes and back,
 * and that malformed bytes are turned down. The bytes are an 8-byte signature, width and height,
 * the palette and one byte per cell. The refusal cases start from a valid encoding and spoil one
 * part of it.
 */
#include "image/CopiedCells.h"

#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace dat {
namespace {

PixelGrid TwoByThree() {
    PixelGrid cells(2, 3, 0, {1, 2, 3, 4, 250, 255});
    cells.markDecoded();
    return cells;
}

TEST(CopiedCells, GivesBackTheCellsAndThePalette) {
    const Palette palette = test::RampPalette();
    const std::string bytes = EncodeCopiedCells(TwoByThree(), palette);
    EXPECT_EQ(bytes.size(), 8U + 4U + 768U + 6U);
    // Width 2 and height 3, two bytes each with the low byte first. The explicit length keeps the
    // zero bytes in the string.
    EXPECT_EQ(bytes.substr(8, 4), std::string("\x02\x00\x03\x00", 4));
    const std::optional<CopiedCells> copied = DecodeCopiedCells(bytes);
    ASSERT_TRUE(copied);
    EXPECT_TRUE(SameCells(copied->cells, TwoByThree()));
    EXPECT_TRUE(copied->cells.decoded());
    EXPECT_EQ(copied->palette, palette);
}

TEST(CopiedCells, RefusesBytesOfAnotherFormOrSize) {
    const std::string good = EncodeCopiedCells(TwoByThree(), test::RampPalette());
    // Overwrites only the size fields: 40000 is 0x9C40 and is stored as 0x40, 0x9C.
    const auto withSize = [&](int width, int height) {
        std::string bytes = good;
        bytes[8] = static_cast<char>(width & 0xFF);
        bytes[9] = static_cast<char>(width >> 8);
        bytes[10] = static_cast<char>(height & 0xFF);
        bytes[11] = static_cast<char>(height >> 8);
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"the head cut short", good.substr(0, 20)},
        {"another signature", "DATCELLZ" + good.substr(8)},
        {"one index missing", good.substr(0, good.size() - 1)},
        {"one index too many", good + '\x01'},
        {"no columns", withSize(0, 3)},
        {"a size the bytes do not hold", withSize(0xFFFF, 0xFFFF)},
        {"wider than a picture can be", withSize(40000, 1)},
    };
    // A refusal is an empty optional and not an exception.
    for (const auto& each : cases)
        EXPECT_FALSE(DecodeCopiedCells(each.bytes)) << each.what;
}

} // namespace
} // namespace dat
