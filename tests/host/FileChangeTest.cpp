#include "host/FileChange.h"

#include "host/DatError.h"
#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

namespace dat::test {
namespace {

TEST(FileChange, KeepsOnlyTheStretchBetweenTheCommonHeadAndTail) {
    struct Case {
        const char* before;
        const char* after;
        int64_t start;
        const char* oldBytes;
        const char* newBytes;
    };
    const Case cases[] = {
        {"abcXYZdef", "abcQdef", 3, "XYZ", "Q"}, // shorter in the middle
        {"abcdef", "abcdefgh", 6, "", "gh"},     // grown at the end
        {"aaaa", "aaaaaa", 4, "", "aa"},         // head and tail never overlap
        {"xbc", "ybc", 0, "x", "y"},
        {"same", "same", 4, "", ""},
    };
    for (const Case& c : cases) {
        const FileChange change = DescribeChange(c.before, c.after);
        EXPECT_EQ(change.start, c.start) << c.before;
        EXPECT_EQ(change.before, c.oldBytes) << c.before;
        EXPECT_EQ(change.after, c.newBytes) << c.before;
        EXPECT_EQ(change.changesNothing(), std::string(c.before) == c.after);
    }
}

// Two open files compared a few bytes at a time find the same stretch, lengths and digests
// as the whole contents compared in memory, wherever the change lies against the blocks.
TEST(FileChange, OpenFilesReadInBlocksGiveTheSameChangeAsTheirContents) {
    TempFolder folder;
    const std::string base = "0123456789abcdefghijklmnopqrstuvwxyz";
    const std::pair<std::string, std::string> cases[] = {
        {base, base},
        {base, base.substr(0, 10) + "XY" + base.substr(12)}, // same length, inside a block
        {base, base.substr(0, 7) + base.substr(9)},          // shorter, across a block edge
        {base, base + "tail"},                               // grown at the end
        {base, "head" + base},                               // grown at the start
        {base, ""},                                          // emptied
        {"aaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaa"},           // head and tail never overlap
        {base, base.substr(0, 20) + std::string(30, '#') + base.substr(20)},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before + " -> " + after);
        WriteWholeFile(folder / "before", before);
        WriteWholeFile(folder / "after", after);
        FileChannel beforeFile, afterFile;
        beforeFile.openExisting(folder / "before");
        afterFile.openExisting(folder / "after");
        const FileChange expected = DescribeChange(before, after);
        for (const int64_t block : {int64_t{1}, int64_t{3}, int64_t{7}, int64_t{1} << 20}) {
            const FileChange change = DescribeChange(beforeFile, afterFile, block);
            EXPECT_EQ(change.start, expected.start) << "blocks of " << block;
            EXPECT_EQ(change.before, expected.before) << "blocks of " << block;
            EXPECT_EQ(change.after, expected.after) << "blocks of " << block;
            EXPECT_EQ(change.beforeLength, expected.beforeLength);
            EXPECT_EQ(change.afterLength, expected.afterLength);
            EXPECT_EQ(change.beforeDigest, expected.beforeDigest);
            EXPECT_EQ(change.afterDigest, expected.afterDigest);
        }
    }
}

TEST(FileChange, WritesEitherSideEitherWayAndRefusesAFileItDoesNotKnow) {
    TempFolder folder;
    const auto path = folder / "ART.DAT";
    const std::string before = "head-OLD-tail";
    const std::string after = "head-NEWER-tail";
    WriteWholeFile(path, after);
    const FileChange change = DescribeChange(before, after);
    FileChannel channel;
    channel.open(path);

    WriteChange(channel, change, true, WriteMethod::Rewrite);
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_EQ(ReadFileContent(channel), before); // the channel follows the new file
    WriteChange(channel, change, false, WriteMethod::Rewrite);
    EXPECT_EQ(ReadWholeFile(path), after);
    // The file holds the new side: writing it again is refused, the file left alone.
    EXPECT_THROW(WriteChange(channel, change, false, WriteMethod::Rewrite), DatError);
    EXPECT_EQ(ReadWholeFile(path), after);

    const FileChange sameLength = DescribeChange("ab-12-cd", "ab-34-cd");
    WriteWholeFile(path, "ab-34-cd");
    channel.open(path);
    WriteChange(channel, sameLength, true, WriteMethod::InPlace);
    EXPECT_EQ(ReadWholeFile(path), "ab-12-cd");
}

} // namespace
} // namespace dat::test
