/*
 * Pins the index arithmetic behind rearranging a 256-entry palette. An order lists, for each new
 * place, the old entry that goes there; RemapOf inverts it, giving each old index its new place so
 * that pixels can be renumbered to match. Swapping, moving, cycling and sorting produce orders,
 * merging duplicates produces a pixel map directly, and ReorderedRecords applies an order to the
 * stored bytes.
 */
#include "image/PaletteOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace dat {
namespace {

// The count must not exceed the order's length, or the end iterator would pass its end.
std::vector<int> Head(const PaletteOrder& order, size_t count) {
    return {order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST(PaletteOrder, SwapAndMoveTakeEntriesWhereTheySay) {
    EXPECT_EQ(Head(SwapOrder(1, 4), 6), (std::vector<int>{0, 4, 2, 3, 1, 5}));
    EXPECT_EQ(Head(MoveOrder(1, 4), 6), (std::vector<int>{0, 2, 3, 4, 1, 5})) << "forwards";
    EXPECT_EQ(Head(MoveOrder(4, 1), 6), (std::vector<int>{0, 4, 1, 2, 3, 5})) << "backwards";
    EXPECT_EQ(MoveOrder(0, 255)[255], 0);
    EXPECT_EQ(MoveOrder(3, 3), IdentityOrder());
    // The remap has to be the order's inverse: MoveOrder(1, 4) has 1 at place 4, so remap[1] must
    // be 4.
    for (const PaletteOrder& order : {SwapOrder(1, 4), MoveOrder(1, 4), MoveOrder(255, 0)}) {
        const IndexMap remap = RemapOf(order);
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(remap[order[static_cast<size_t>(i)]], i) << "a pixel follows its colour";
    }
}

TEST(PaletteOrder, CycleTurnsTheRangeRoundAndLeavesTheRest) {
    EXPECT_EQ(Head(CycleOrder(2, 5, 1), 7), (std::vector<int>{0, 1, 5, 2, 3, 4, 6}));
    // The range 2..5 holds four entries, so steps count modulo 4: -1 equals 3, and 9 equals 1.
    EXPECT_EQ(CycleOrder(2, 5, -1), CycleOrder(2, 5, 3)) << "backwards is forwards the other way round";
    EXPECT_EQ(CycleOrder(2, 5, 4), IdentityOrder()) << "a whole turn";
    EXPECT_EQ(CycleOrder(2, 5, 9), CycleOrder(2, 5, 1));
    EXPECT_EQ(CycleOrder(7, 7, 3), IdentityOrder());
    EXPECT_EQ(CycleOrder(0, 255, 1)[0], 255);
}

TEST(PaletteOrder, SortsOnlyTheRangeAndTiesKeepTheirOrder) {
    Palette colours{};
    colours.fill({255, 255, 255});
    colours[1] = {200, 200, 200};
    colours[2] = {0, 0, 255};  // blue: dark, hue 240
    colours[3] = {0, 255, 0};  // green: light, hue 120
    colours[4] = {0, 0, 255};  // a tie with 2
    colours[5] = {255, 0, 0};  // red: hue 0, between blue and green in lightness
    colours[6] = {40, 40, 40}; // a dark grey
    IndexCounts use{};
    use[3] = 10;
    use[5] = 10;
    use[6] = 20;
    struct Case {
        PaletteSortKey key;
        std::vector<int> expected; // entries 0..7 after sorting 1..6
    };
    const Case cases[] = {
        {PaletteSortKey::Lightness, {0, 6, 2, 4, 5, 1, 3, 7}},
        {PaletteSortKey::Hue, {0, 6, 1, 5, 3, 2, 4, 7}},
        {PaletteSortKey::Use, {0, 6, 3, 5, 1, 2, 4, 7}},
    };
    // Hue puts the greys first, darker before lighter (6, then 1). Use sorts downwards, so 6 leads
    // with 20, and the ties 3 and 5, then 1, 2 and 4, stay in index order.
    for (const Case& c : cases)
        EXPECT_EQ(Head(SortOrder(colours, 1, 6, c.key, use), 8), c.expected) << static_cast<int>(c.key);
}

TEST(PaletteOrder, MergeSendsEachRepeatedColourToItsFirstEntry) {
    Palette colours{};
    // Red equal to the index makes all 256 colours differ, so the copies made below are the sole
    // duplicates.
    for (int c = 0; c < 256; ++c)
        colours[static_cast<size_t>(c)] = {static_cast<uint8_t>(c), 1, 2};
    colours[9] = colours[3];
    colours[200] = colours[3];
    colours[17] = colours[16];
    IndexMap expected = IdentityMap();
    expected[9] = 3;
    expected[200] = 3;
    expected[17] = 16;
    EXPECT_EQ(MergeOfIdenticalColours(colours), expected);
}

TEST(PaletteOrder, RecordsMoveWhole) {
    // Filling record c with eight bytes of value c lets a record's content tell which place it
    // came from.
    std::string records;
    for (int c = 0; c < 256; ++c)
        records += std::string(8, static_cast<char>(c));
    const std::string swapped = ReorderedRecords(records, SwapOrder(0, 255));
    EXPECT_EQ(swapped.substr(0, 8), std::string(8, '\xFF'));
    EXPECT_EQ(swapped.substr(255 * 8), std::string(8, '\0'));
    EXPECT_EQ(swapped.substr(8, 254 * 8), records.substr(8, 254 * 8));
}

} // namespace
} // namespace dat
