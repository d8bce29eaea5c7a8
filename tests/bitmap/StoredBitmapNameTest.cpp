/*
 * StoredBitmapPath picks a file name for an entry by looking at what the folder already holds, so
 * the tests write each file before they ask again. A free name is used as it is; a taken one gives
 * way to its first four characters followed by 2. Characters that could lead out of the folder or
 * are unprintable are replaced first.
 */
#include "bitmap/StoredBitmapName.h"

#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

TEST(StoredBitmapPath, StoringOneEntryThreeTimesUsesTheShortNameTheSecondTime) {
    test::TempFolder folder;
    const auto first = StoredBitmapPath(folder.path(), "u000RLEi");
    EXPECT_EQ(first, folder / "u000RLEi.bmp");
    // The file must exist before the next call, which otherwise would find the long name free and
    // return it again.
    test::WriteWholeFile(first, "1");
    const auto second = StoredBitmapPath(folder.path(), "u000RLEi");
    EXPECT_EQ(second, folder / "u0002.bmp");
    test::WriteWholeFile(second, "2");
    // The short name is returned even though it is taken: there is no u0003, and a third store
    // overwrites the second.
    EXPECT_EQ(StoredBitmapPath(folder.path(), "u000RLEi"), folder / "u0002.bmp"); // replaced
}

// Another format's file goes by its own extension: a .bmp of the name takes nothing from it.
TEST(StoredBitmapPath, AnotherExtensionIsAskedAboutByItself) {
    test::TempFolder folder;
    test::WriteWholeFile(folder / "u000RLEi.bmp", "1");
    EXPECT_EQ(StoredBitmapPath(folder.path(), "u000RLEi", {}, ".png"), folder / "u000RLEi.png");
    test::WriteWholeFile(folder / "u000RLEi.png", "2");
    EXPECT_EQ(StoredBitmapPath(folder.path(), "u000RLEi", {}, ".png"), folder / "u0002.png");
}

TEST(StoredBitmapPath, UsesTheTextAsTyped) {
    test::TempFolder folder;
    EXPECT_EQ(StoredBitmapPath(folder.path(), "u000"), folder / "u000.bmp");
    // An empty file is enough, as it is the name that counts.
    test::WriteWholeFile(folder / "u000.bmp", "");
    EXPECT_EQ(StoredBitmapPath(folder.path(), "u000"), folder / "u0002.bmp");
}

TEST(StoredBitmapPath, KeepsEveryFileInTheFolder) {
    test::TempFolder folder;
    struct Case {
        std::string text;
        std::string file;
    };
    // Slashes and control characters, 0x7F among them, become underscores, and an empty text
    // becomes a single one. The text with a zero byte is given its length of 6, or it would end
    // after the first letter.
    const Case cases[] = {
        {"a\\bcRLEi", "axbcRLEi.bmp"},     // the first backslash becomes x
        {"a\\b\\cRLEi", "axb\\cRLEi.bmp"}, // a later one is an ordinary character here
        {"../uRLEi", ".._uRLEi.bmp"},
        {"/etc/pw", "_etc_pw.bmp"},
        {std::string("a\0b\tc\x7f", 6), "a_b_c_.bmp"},
        {"", "_.bmp"},
    };
    for (const Case& c : cases) {
        const auto path = StoredBitmapPath(folder.path(), c.text);
        EXPECT_EQ(path, folder / c.file) << c.text;
        // Comparing the parent shows that no separator survived to name another folder.
        EXPECT_EQ(path.parent_path(), folder.path()) << c.text;
    }
    // The short name is taken after the replacements.
    test::WriteWholeFile(folder / "axbcRLEi.bmp", "");
    EXPECT_EQ(StoredBitmapPath(folder.path(), "a\\bcRLEi"), folder / "axbc2.bmp");
    test::WriteWholeFile(folder / "_etc_pw.bmp", "");
    // The first four characters stay, whatever the length: _etc_pw has seven and gives _etc, so
    // this is not a matter of dropping a four-letter ending.
    EXPECT_EQ(StoredBitmapPath(folder.path(), "/etc/pw"), folder / "_etc2.bmp");
}

} // namespace
} // namespace dat
