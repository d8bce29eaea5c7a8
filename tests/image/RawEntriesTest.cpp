/*
 * Covers the rules for handling whole chunks as raw bytes and for reordering the index.
 * ReadsAsPicture judges bytes alone, while checkRawChunk also holds a chunk against the entry name
 * it is to be stored under: the tag must match the type, and a picture's header must carry the
 * same four-letter name. DuplicatedChunk keeps that second rule true for a copy by rewriting the
 * header name. The order functions return old entry numbers in their new sequence.
 */
#include "image/RawEntries.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "host/DatError.h"
#include "image/EntryEditRules.h"
#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

using test::BigEndian16;
using test::Bytes;

// 2 x 2: rows 5 5 and 7 8, each row a record of its own.
std::string TwoByTwo(const std::string& name4 = "u000") {
    // A record starts with a 16-bit length that counts its own two bytes: 4 is 2 + 2 code bytes, 5
    // is 2 + 3. The code 2, 5 is a run of two 5s; 130 is 128 + 2 and announces two literal pixels,
    // 7 and 8.
    return test::ImageChunk(name4, "p000", 2, 2,
                            BigEndian16(4) + Bytes({2, 5}) + BigEndian16(5) + Bytes({130, 7, 8}));
}

TEST(RawEntries, ReadsAsPictureOnlyWhenHeaderAndRowsFitTheChunk) {
    std::string wrongSize = TwoByTwo();
    // Byte 7 is the low byte of the big-endian size field, which follows the four-byte tag.
    wrongSize[7] = static_cast<char>(wrongSize[7] + 1);
    // The last record claims more bytes than the chunk holds after it.
    const std::string spilling = test::ImageChunk(
        "u000", "p000", 2, 2, BigEndian16(4) + Bytes({2, 5}) + BigEndian16(9) + Bytes({2, 7}));
    // Both records have length 2, which is the length field itself and no codes, so nothing covers
    // the 4000 pixels the header declares.
    const std::string tooManyPixels =
        test::ImageChunk("u000", "p000", 2000, 2, BigEndian16(2) + BigEndian16(2));
    struct Case {
        const char* what;
        std::string chunk;
        bool picture;
    } cases[] = {
        {"well formed", TwoByTwo(), true},
        {"no pixels", test::ImageChunk("u000", "p000", 0, 0, ""), true},
        {"size field off by one", wrongSize, false},
        {"rows past the chunk", spilling, false},
        {"more pixels than its bytes cover", tooManyPixels, false},
        {"shorter than a header", TwoByTwo().substr(0, 20), false},
        {"another tag", "TEXT" + TwoByTwo().substr(4), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadsAsPicture(c.chunk), c.picture) << c.what;
}

TEST(RawEntries, ChunksOfPictureAndPaletteTypesMustAgreeWithTheirNames) {
    const Document doc;
    const FileChannel archive;
    // An empty document and an unopened channel are enough here, as the outcome depends on the
    // name and the chunk passed in.
    const EntryEditRules rules{doc, archive, "ART.DAT"};
    const std::string palette = test::PaletteChunk(test::RampPalette());
    const std::string text = "TEXT" + test::BigEndian32(2) + "hi";
    struct Case {
        const char* name;
        std::string chunk;
        const char* refusal; // "" when taken
    } cases[] = {
        {"txt0TEXT", text, ""},
        {"u000RLEi", TwoByTwo(), ""},
        {"p000CPal", palette, ""},
        {"txt0TEXT", TwoByTwo(), "tag is \"RLEi\""},
        {"u000RLEi", text, "tag is \"TEXT\""},
        {"p000RLEi", palette, "tag is \"CPal\""},
        {"u001RLEi", TwoByTwo(), "header names \"u000\""},
        {"p000CPal", palette.substr(0, 100), "no palette"},
        {"u000RLEi", TwoByTwo().substr(0, 30), "does not read as a picture"},
    };
    for (const Case& c : cases) {
        try {
            rules.checkRawChunk(c.name, c.chunk);
            // Reached when nothing was thrown, so a case that expects a refusal fails here.
            EXPECT_STREQ(c.refusal, "") << c.name;
        } catch (const DatError& error) {
            // Needed before the search below: find with an empty string succeeds at 0, so an
            // unexpected refusal of a good chunk would otherwise pass.
            EXPECT_NE(std::string(c.refusal), "") << c.name << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
        }
    }
}

TEST(RawEntries, ADuplicatedPictureTakesTheNewNameInItsHeader) {
    const std::string copy = DuplicatedChunk(TwoByTwo(), "u009RLEi");
    EXPECT_EQ(copy.substr(8, 4), "u009");
    EXPECT_EQ(copy.substr(0, 8) + "u000" + copy.substr(12), TwoByTwo()) << "nothing else changes";
    // With 8 + 18 bytes this chunk is as long as a picture's header, so its length cannot be what
    // spares it; a chunk of another type must come back unchanged.
    const std::string text = "TEXT" + test::BigEndian32(18) + std::string(18, 'a');
    EXPECT_EQ(DuplicatedChunk(text, "txt1TEXT"), text);
}

TEST(RawEntries, OrderWithEntryAtTakesTheEntryOutAndPutsItBack) {
    // The target place counts in the list after removal: without entry 0, the rest is 1, 2, 3, and
    // place 3 is its end.
    EXPECT_EQ(OrderWithEntryAt(4, 0, 3), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(OrderWithEntryAt(4, 3, 0), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(OrderWithEntryAt(4, 1, 2), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(OrderWithEntryAt(3, 2, 2), (std::vector<int>{0, 1, 2}));
}

TEST(RawEntries, OrderWithEntriesBeforePutsTheBlockInIndexOrderBeforeTheEntry) {
    struct Case {
        std::vector<int> entries;
        int before;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{3, 1}, 0, {1, 3, 0, 2, 4}},        // in index order, whatever order they came in
        {{0, 2}, 4, {1, 3, 0, 2, 4}},        // down, before the last
        {{1}, NoEntry, {0, 2, 3, 4, 1}},     // to the end
        {{1, 2}, 9, {0, 3, 4, 1, 2}},        // past the end: the end
        {{1, 2}, 2, {0, 1, 2, 3, 4}},        // onto one of them: before the next that stays
        {{3, 4}, 4, {0, 1, 2, 3, 4}},        // ... and none stays after it
        {{1, 1, 7, -2}, 0, {1, 0, 2, 3, 4}}, // repeats and numbers outside the index count once or not
        {{}, 2, {0, 1, 2, 3, 4}},
    };
    // Five entries in each case. For {0, 2} before 4, the entries that stay are 1, 3, 4, and the
    // block goes in ahead of 4, giving 1, 3, 0, 2, 4.
    for (const Case& c : cases)
        EXPECT_EQ(OrderWithEntriesBefore(5, c.entries, c.before), c.order)
            << ::testing::PrintToString(c.entries) << " before " << c.before;
}

} // namespace
} // namespace dat
