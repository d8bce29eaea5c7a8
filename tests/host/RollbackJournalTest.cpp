#include "host/RollbackJournal.h"

#include "host/ArchiveLock.h"
#include "host/DatError.h"
#include "host/FileChange.h"
#include "support/ArchiveBuilder.h"
#include "support/KillingFileOps.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <sys/stat.h>

namespace dat::test {
namespace {

using Outcome = JournalRecovery::Outcome;

std::string Pattern(size_t length, int seed) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed) * 7 + i / 251) & 0xFF);
    return bytes;
}

// An archive-sized file and a write of three stretches into it: two that change (one
// long, so that a torn write tears it) and one that already holds its bytes.
struct InPlaceFile {
    InPlaceFile() {
        WriteWholeFile(path, original);
        stretches = {{100, Pattern(40, 2)}, {9000, Pattern(3000, 3)}, {50, original.substr(50, 20)}};
        written = original;
        for (const InPlaceStretch& stretch : stretches)
            written.replace(static_cast<size_t>(stretch.offset), stretch.bytes.size(), stretch.bytes);
        archive.open(path);
    }
    std::string bytes() const { return ReadWholeFile(path); }
    bool journalLeft() const { return std::filesystem::exists(JournalPathFor(path)); }
    std::vector<PatchedStretch> write(FileOps& ops = RealFileOps()) {
        ArchiveWriteLock lock(path);
        return WriteInPlace(archive, stretches, ops);
    }
    // A whole journal beside the untouched archive: the writer killed just before it
    // changed the first byte.
    void leaveJournal() {
        ASSERT_EQ(KillBeforeTheFirstChange(path, stretches), KillingFileOps::KilledStatus);
        ASSERT_TRUE(bytes() == original);
        ASSERT_TRUE(journalLeft());
    }

    TempFolder folder;
    std::filesystem::path path = folder / "ART.DAT";
    std::string original = Pattern(20000, 1);
    std::string written;
    std::vector<InPlaceStretch> stretches;
    FileChannel archive;
};

TEST(RollbackJournal, WritesTheStretchesAndLeavesNoJournal) {
    InPlaceFile file;
    const FileIdentity before = file.archive.identity();
    file.write();
    EXPECT_TRUE(file.bytes() == file.written);
    EXPECT_FALSE(file.journalLeft());
    EXPECT_TRUE(file.archive.identity().sameFile(before));
    EXPECT_NO_THROW(CheckUnchangedOnDisk(file.archive)); // the channel knows the file as written
    EXPECT_EQ(RecoverFromJournal(file.path).outcome, Outcome::NoJournal);
}

// A kill at each file operation of the write, and halfway through each write, leaves the
// archive old or new once the journal is dealt with as the next open deals with it.
TEST(RollbackJournal, AKillAtEveryStepLeavesTheArchiveOldOrNewAfterTheNextOpen) {
    KillingFileOps counting;
    {
        InPlaceFile file;
        file.write(counting);
    }
    ASSERT_GE(counting.calls().size(), 8u);
    std::set<Outcome> outcomes;
    for (int killAt = 1; killAt <= static_cast<int>(counting.calls().size()); ++killAt) {
        SCOPED_TRACE("killed at call " + std::to_string(killAt) + " (" + counting.calls()[killAt - 1] + ")");
        InPlaceFile file;
        ASSERT_EQ(StatusOfChild([&] {
                      KillingFileOps killing(killAt);
                      file.write(killing);
                  }),
                  KillingFileOps::KilledStatus);
        const std::string left = file.bytes();
        const bool journal = file.journalLeft();
        if (!journal) {
            EXPECT_TRUE(left == file.original || left == file.written);
        }
        const JournalRecovery recovery = RecoverFromJournal(file.path);
        outcomes.insert(recovery.outcome);
        EXPECT_FALSE(file.journalLeft());
        const std::string now = file.bytes();
        EXPECT_TRUE(now == file.original || now == file.written);
        if (recovery.outcome == Outcome::RolledBack || recovery.outcome == Outcome::TornRemoved) {
            EXPECT_TRUE(now == file.original);
        }
        EXPECT_NE(recovery.outcome, Outcome::Kept) << recovery.message;
    }
    // Kills fell before the journal was whole, between it and the end, and after it was removed.
    EXPECT_EQ(outcomes, (std::set<Outcome>{Outcome::NoJournal, Outcome::RolledBack, Outcome::TornRemoved}));
}

TEST(RollbackJournal, ARollbackSaysSoAndARecoveredArchiveTakesTheNextWrite) {
    InPlaceFile file;
    file.leaveJournal();
    std::string mixed = file.bytes();
    mixed.replace(9000, 1500, file.written.substr(9000, 1500)); // the killed write got this far
    WriteWholeFile(file.path, mixed);
    const JournalRecovery recovery = RecoverFromJournal(file.path);
    EXPECT_EQ(recovery.outcome, Outcome::RolledBack);
    EXPECT_NE(recovery.message.find("rolled back"), std::string::npos) << recovery.message;
    EXPECT_TRUE(file.bytes() == file.original);
    file.archive.open(file.path);
    file.write();
    EXPECT_TRUE(file.bytes() == file.written);
}

TEST(RollbackJournal, AWriterFindingAKilledWritersJournalRollsItBackFirst) {
    InPlaceFile file;
    file.leaveJournal();
    file.archive.refreshIdentity();
    file.write();
    EXPECT_TRUE(file.bytes() == file.written);
    EXPECT_FALSE(file.journalLeft());
}

// A journal cut short or with a block that never reached the disk: the writer died while
// writing it, before it touched the archive.
TEST(RollbackJournal, ATornJournalIsRemovedAndTheArchiveLeftAlone) {
    InPlaceFile file;
    file.leaveJournal();
    const std::filesystem::path journal = JournalPathFor(file.path);
    const std::string whole = ReadWholeFile(journal);
    std::string zeroed = whole;
    zeroed.replace(200, 100, std::string(100, '\0'));
    for (const std::string& torn :
         {std::string(), whole.substr(0, 5), whole.substr(0, 31), whole.substr(0, whole.size() / 2),
          whole.substr(0, whole.size() - 1), zeroed, std::string(64, '\0')}) {
        SCOPED_TRACE("a journal of " + std::to_string(torn.size()) + " bytes");
        WriteWholeFile(journal, torn);
        const JournalRecovery recovery = RecoverFromJournal(file.path);
        EXPECT_EQ(recovery.outcome, Outcome::TornRemoved) << recovery.message;
        EXPECT_FALSE(file.journalLeft());
        EXPECT_TRUE(file.bytes() == file.original);
    }
}

// A whole journal that describes another file, or a file at its name that is none, is
// never applied nor removed: the archive is not to be written until someone looks.
TEST(RollbackJournal, AJournalThatDoesNotMatchTheArchiveIsKept) {
    struct Case {
        const char* what;
        std::function<void(InPlaceFile&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"the archive grew", [](InPlaceFile& file) { WriteWholeFile(file.path, file.original + "x"); },
         "does not match"},
        {"the archive is another file",
         [](InPlaceFile& file) {
             WriteWholeFile(file.folder / "copy", file.original);
             std::filesystem::rename(file.folder / "copy", file.path);
         },
         "does not match"},
        {"the name holds a file of someone else's",
         [](InPlaceFile& file) { WriteWholeFile(JournalPathFor(file.path), "notes about the archive"); },
         "not a journal"},
        {"the name holds a folder",
         [](InPlaceFile& file) {
             std::filesystem::remove(JournalPathFor(file.path));
             std::filesystem::create_directory(JournalPathFor(file.path));
         },
         "in the way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InPlaceFile file;
        file.leaveJournal();
        c.change(file);
        const std::string archiveBefore = file.bytes();
        const JournalRecovery recovery = RecoverFromJournal(file.path);
        EXPECT_EQ(recovery.outcome, Outcome::Kept);
        EXPECT_FALSE(recovery.archiveMayBeWritten());
        EXPECT_NE(recovery.message.find(c.message), std::string::npos) << recovery.message;
        EXPECT_NE(recovery.message.find("ART.DAT.journal"), std::string::npos) << recovery.message;
        EXPECT_TRUE(file.journalLeft());
        EXPECT_TRUE(file.bytes() == archiveBefore);
        // A write refuses rather than leave a journal to undo it later.
        file.archive.open(file.path);
        EXPECT_THROW(file.write(), DatError);
        EXPECT_TRUE(file.bytes() == archiveBefore);
    }
}

TEST(RollbackJournal, AReadOnlyArchiveWithAJournalIsNotRolledBack) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only files";
    InPlaceFile file;
    file.leaveJournal();
    ::chmod(file.path.c_str(), 0444);
    const JournalRecovery recovery = RecoverFromJournal(file.path);
    EXPECT_EQ(recovery.outcome, Outcome::Kept);
    EXPECT_NE(recovery.message.find("read-only"), std::string::npos) << recovery.message;
    EXPECT_TRUE(file.journalLeft());
}

// The real operations, except that the failAt-th call (every kind counts) fails with EIO.
class FailingOps : public FileOps {
public:
    explicit FailingOps(int failAt) : failAt_(failAt) {}
    int createExclusive(const std::filesystem::path& path, unsigned mode, int& fd) override {
        return fails() ? EIO : FileOps::createExclusive(path, mode, fd);
    }
    int writeAt(int fd, int64_t offset, std::string_view bytes) override {
        return fails() ? EIO : FileOps::writeAt(fd, offset, bytes);
    }
    int flush(int fd) override { return fails() ? EIO : FileOps::flush(fd); }
    int flushFolder(const std::filesystem::path& folder) override {
        return fails() ? EIO : FileOps::flushFolder(folder);
    }
    int removeFile(const std::filesystem::path& path) override {
        return fails() ? EIO : FileOps::removeFile(path);
    }

private:
    bool fails() { return ++calls_ == failAt_; }
    int failAt_;
    int calls_ = 0;
};

TEST(RollbackJournal, EveryFailingOperationLeavesTheArchiveAsItWasWithoutAJournal) {
    int failing = 0;
    for (int failAt = 1; failAt <= 20; ++failAt) {
        SCOPED_TRACE("call " + std::to_string(failAt) + " fails");
        InPlaceFile file;
        FailingOps ops(failAt);
        try {
            file.write(ops);
            EXPECT_TRUE(file.bytes() == file.written);
            continue; // past the last call that can fail
        } catch (const DatError& error) {
            ++failing;
            EXPECT_NE(std::string(error.what()).find("ART.DAT"), std::string::npos);
        }
        EXPECT_TRUE(file.bytes() == file.original);
        EXPECT_FALSE(file.journalLeft());
        file.write(); // the channel still knows the file it holds
        EXPECT_TRUE(file.bytes() == file.written);
    }
    EXPECT_GE(failing, 8); // create, journal write, flushes, archive writes, removal, folder flush
}

TEST(RollbackJournal, ARefusedCheckPutsTheOldBytesBack) {
    InPlaceFile file;
    ArchiveWriteLock lock(file.path);
    std::string seen;
    try {
        WriteInPlace(file.archive, file.stretches, RealFileOps(), [&] {
            seen = ReadWholeFile(file.path);
            throw DatError("ART.DAT: the new bytes did not read back; nothing was written");
        });
        FAIL() << "no error";
    } catch (const DatError& error) {
        EXPECT_STREQ(error.what(), "ART.DAT: the new bytes did not read back; nothing was written");
    }
    EXPECT_TRUE(seen == file.written);
    EXPECT_TRUE(file.bytes() == file.original);
    EXPECT_FALSE(file.journalLeft());
}

// What the editor's undo step is made of: the stretches the write reports, recorded as a
// change that writes the old version back and the new one again.
TEST(RollbackJournal, TheStretchesAWriteReportsUndoAndRedoIt) {
    InPlaceFile file;
    const std::vector<PatchedStretch> written = file.write();
    ASSERT_EQ(written.size(), 2u); // the stretch that held its bytes is not written
    EXPECT_EQ(written[0].offset, 100);
    const FileChange change = ChangeInPlace(static_cast<int64_t>(file.original.size()), written);
    WriteChange(file.archive, change, true);
    EXPECT_TRUE(file.bytes() == file.original);
    WriteChange(file.archive, change, false);
    EXPECT_TRUE(file.bytes() == file.written);
    EXPECT_FALSE(file.journalLeft());
}

// An undo goes in place through the journal as the write did: killed at any step, it
// leaves the version before it or the one after once the next open has dealt with the journal.
TEST(RollbackJournal, AnUndoKilledAtEveryStepLeavesEitherVersionAfterTheNextOpen) {
    auto undo = [](InPlaceFile& file, const FileChange& change, FileOps& ops) {
        FileChannel channel;
        channel.open(file.path);
        WriteChange(channel, change, true, ops);
    };
    KillingFileOps counting;
    {
        InPlaceFile file;
        const FileChange change = ChangeInPlace(static_cast<int64_t>(file.original.size()), file.write());
        undo(file, change, counting);
        ASSERT_TRUE(file.bytes() == file.original);
    }
    ASSERT_GE(counting.calls().size(), 8u);
    std::set<Outcome> outcomes;
    for (int killAt = 1; killAt <= static_cast<int>(counting.calls().size()); ++killAt) {
        SCOPED_TRACE("killed at call " + std::to_string(killAt) + " (" + counting.calls()[killAt - 1] + ")");
        InPlaceFile file;
        const FileChange change = ChangeInPlace(static_cast<int64_t>(file.original.size()), file.write());
        ASSERT_EQ(StatusOfChild([&] {
                      KillingFileOps killing(killAt);
                      undo(file, change, killing);
                  }),
                  KillingFileOps::KilledStatus);
        const JournalRecovery recovery = RecoverFromJournal(file.path);
        outcomes.insert(recovery.outcome);
        EXPECT_NE(recovery.outcome, Outcome::Kept) << recovery.message;
        EXPECT_FALSE(file.journalLeft());
        const std::string now = file.bytes();
        if (recovery.outcome == Outcome::NoJournal) {
            EXPECT_TRUE(now == file.written || now == file.original);
        } else {
            EXPECT_TRUE(now == file.written); // the undo never happened
        }
    }
    EXPECT_EQ(outcomes, (std::set<Outcome>{Outcome::NoJournal, Outcome::RolledBack, Outcome::TornRemoved}));
}

} // namespace
} // namespace dat::test
