/*
 * Checks how entry names are completed, found in a Document and sorted into images and palettes.
 * The documents are made in memory, with names and a count but no archive behind them. Searches
 * compare whole names, while the kind of an entry hangs on its tag alone.
 */
#include "archive/EntryLookup.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

Document WithNames(std::vector<std::string> names) {
    Document doc;
    for (std::string& name : names)
        doc.EntryNames.push_back(std::move(name));
    // Searches stop at EntryCount, so names added without raising it would never be found.
    doc.EntryCount = static_cast<int16_t>(doc.EntryNames.size());
    return doc;
}

TEST(CompleteEntryName, AppendsTheImageTagToShortNames) {
    EXPECT_EQ(CompleteEntryName("u000"), "u000RLEi");
    EXPECT_EQ(CompleteEntryName(""), "RLEi");
    // Seven characters are still short, and the whole tag is added; a partly typed tag is not
    // completed.
    EXPECT_EQ(CompleteEntryName("u000RLE"), "u000RLERLEi");
    EXPECT_EQ(CompleteEntryName("pal0CPal"), "pal0CPal");
}

TEST(FindEntry, FirstAndLastMatchExactlyWithCaseCounting) {
    const Document doc = WithNames({"u000RLEi", "pal0CPal", "U000RLEi", "u000RLEi", "u001RLEi"});
    EXPECT_EQ(FindFirstEntry(doc, "u000RLEi"), 0);
    EXPECT_EQ(FindLastEntry(doc, "u000RLEi"), 3);
    EXPECT_EQ(FindFirstEntry(doc, "U000RLEi"), 2);
    EXPECT_EQ(FindFirstEntry(doc, "u000rlei"), NoEntry);
    EXPECT_EQ(FindLastEntry(doc, "u002RLEi"), NoEntry);
    EXPECT_EQ(FindFirstEntry(doc, ""), NoEntry);
    EXPECT_EQ(FindLastEntry(doc, ""), NoEntry);
}

TEST(FindEntry, LooksOnlyAtEntriesUpToEntryCount) {
    Document doc = WithNames({"u000RLEi", "u001RLEi"});
    doc.EntryCount = 1;
    EXPECT_EQ(FindFirstEntry(doc, "u001RLEi"), NoEntry);
    EXPECT_EQ(FindFirstEntry(Document{}, "u000RLEi"), NoEntry);
}

TEST(EntryKind, IsDecidedByTheLastFourCharacters) {
    EXPECT_TRUE(IsImageEntryName("u000RLEi"));
    EXPECT_TRUE(IsPaletteEntryName("pal0CPal"));
    EXPECT_TRUE(IsPaletteEntryName("CPal"));
    EXPECT_FALSE(IsImageEntryName("u000rlei"));
    // Three characters cannot hold a four-character tag, so the answer is no.
    EXPECT_FALSE(IsImageEntryName("LEi"));
    EXPECT_FALSE(IsPaletteEntryName("CPalRLEi"));
}

} // namespace
} // namespace dat
