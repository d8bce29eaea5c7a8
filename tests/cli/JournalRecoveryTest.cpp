// dat-tool and the journal a killed in-place write leaves beside the archive.
#include "CliTestSupport.h"

#include "host/RollbackJournal.h"
#include "support/KillingFileOps.h"

#include <gtest/gtest.h>

namespace dat::test {
namespace {

// An archive with the journal of a killed write beside it. The write is killed before its first
// change, so the file still holds the original bytes and each test then sets the state it needs.
// The folder is declared before the path, which is built from it.
struct KilledWrite {
    KilledWrite() {
        SmallArchive().writeTo(path);
        original = ReadWholeFile(path);
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(KillBeforeTheFirstChange(path, {{20, "half"}}), KillingFileOps::KilledStatus);
    }
    bool journalLeft() const { return std::filesystem::exists(JournalPathFor(path)); }

    TempFolder folder;
    std::filesystem::path path = folder / "ART.DAT";
    std::string original;
};

TEST(JournalRecovery, AnyCommandRollsBackAKilledWriteAndSaysSo) {
    KilledWrite killed;
    std::string mixed = killed.original;
    // The killed write was to put "half" at offset 20; half of those four bytes are put there by
    // hand.
    mixed.replace(20, 2, "ha"); // the killed write had got this far
    WriteWholeFile(killed.path, mixed);
    const ToolRun run = RunTool({"info", killed.path.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(run.err.rfind("dat-tool: warning: ART.DAT: a write that was killed", 0), 0u) << run.err;
    EXPECT_TRUE(ReadWholeFile(killed.path) == killed.original);
    EXPECT_FALSE(killed.journalLeft());
}

TEST(JournalRecovery, AJournalThatDoesNotMatchRefusesWritesAndKeepsTheJournal) {
    KilledWrite killed;
    // The added text makes the file longer than the one the journal was made for.
    const std::string grown = killed.original + "appended by another program";
    WriteWholeFile(killed.path, grown);
    const ToolRun rename = RunTool({"rename", killed.path.string(), "u000", "u009"});
    EXPECT_EQ(rename.exitCode, 1);
    EXPECT_EQ(std::count(rename.err.begin(), rename.err.end(), '\n'), 1) << rename.err;
    EXPECT_NE(rename.err.find("ART.DAT.journal"), std::string::npos) << rename.err;
    EXPECT_NE(rename.err.find("does not match"), std::string::npos) << rename.err;
    EXPECT_TRUE(ReadWholeFile(killed.path) == grown);
    EXPECT_TRUE(killed.journalLeft());
    // Reading still works, with the same words as a warning.
    const ToolRun info = RunTool({"info", killed.path.string()});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.err.find("does not match"), std::string::npos) << info.err;
}

} // namespace
} // namespace dat::test
