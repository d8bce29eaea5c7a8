/*
 * Saves a new image into a small archive while its file operations fail, damage bytes or are cut
 * short by a kill, and then checks the archive on disk. Two subclasses of FileOps cause the
 * faults. Both count their calls, so a first save that succeeds tells how many calls there are,
 * and a loop then spoils them one at a time. RewriteArchive supplies the file, its index in
 * memory, the open channel and the original bytes to compare with. The last test uses real
 * operations in a forked child instead.
 */
#include "image/SaveImage.h"

#include "RewriteTestSupport.h"
#include "host/AtomicReplace.h"
#include "host/DatError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace dat {
namespace {

using test::ArchiveBuilder;
using test::GridFrom;
using test::PlainChunk;
using test::RewriteArchive;

// The values serve as positions in FailingFileOps::counts_, so they must run from 0 without gaps,
// and a new one needs a larger array there.
enum class Operation { Open, Write, Copy, Flush, Rename, FlushFolder };

const char* NameOf(Operation operation) {
    switch (operation) {
    case Operation::Open:
        return "open";
    case Operation::Write:
        return "write";
    case Operation::Copy:
        return "copy";
    case Operation::Flush:
        return "flush";
    case Operation::Rename:
        return "rename";
    case Operation::FlushFolder:
        return "folder flush";
    }
    return "?";
}

// The real file operations, except that the failAt-th call (counted from 1) of the
// chosen kind fails with the chosen error.
class FailingFileOps : public FileOps {
public:
    // With failAt 0 no call fails, because a count is at least 1 when it is compared; such an
    // object just counts.
    FailingFileOps(Operation kind, int failAt, int error, bool canSwap = true)
        : kind_(kind), failAt_(failAt), error_(error), canSwap_(canSwap) {}

    int createExclusive(const std::filesystem::path& path, unsigned mode, int& fd) override {
        // A failing call returns its error without reaching the real operation, so nothing changes
        // on disk and fd is not set.
        return fails(Operation::Open) ? error_ : FileOps::createExclusive(path, mode, fd);
    }
    int writeAt(int fd, int64_t offset, std::string_view bytes) override {
        return fails(Operation::Write) ? error_ : FileOps::writeAt(fd, offset, bytes);
    }
    int copyRange(int fromFd, int64_t fromOffset, int toFd, int64_t toOffset, int64_t count) override {
        return fails(Operation::Copy) ? error_
                                      : FileOps::copyRange(fromFd, fromOffset, toFd, toOffset, count);
    }
    int flush(int fd) override { return fails(Operation::Flush) ? error_ : FileOps::flush(fd); }
    int exchange(const std::filesystem::path& first, const std::filesystem::path& second) override {
        // EINVAL plays a system that cannot swap two names. It returns before the count, so with
        // canSwap false the first counted Rename is the plain rename. With canSwap true, exchange
        // and rename share one count.
        if (!canSwap_)
            return EINVAL;
        return fails(Operation::Rename) ? error_ : FileOps::exchange(first, second);
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return fails(Operation::Rename) ? error_ : FileOps::rename(from, to);
    }
    int flushFolder(const std::filesystem::path& folder) override {
        return fails(Operation::FlushFolder) ? error_ : FileOps::flushFolder(folder);
    }
    int calls(Operation kind) const { return counts_[static_cast<size_t>(kind)]; }

private:
    // The increment stands left of && so that a call is counted whatever its kind. The comparison
    // is for equality, so just one call fails and later ones go through, including those that
    // clean up.
    bool fails(Operation kind) { return ++counts_[static_cast<size_t>(kind)] == failAt_ && kind == kind_; }

    Operation kind_;
    int failAt_;
    int error_;
    bool canSwap_;
    // Calls so far, one count for each Operation.
    std::array<int, 6> counts_{};
};

std::string Archive() {
    // The image is entry 1, between two other chunks, so a save has data to carry over on both
    // sides of it.
    return ArchiveBuilder()
        .chunk("aaaaDATA", PlainChunk("AAAA", 40))
        .image("bbbb", "pal0", 6, 3, test::RowsOf(GridFrom(6, 3, [](int x, int y) { return x * y; })))
        .chunk("ccccDATA", PlainChunk("CCCC", 60))
        .build();
}

PixelGrid NewImage() {
    return GridFrom(6, 3, [](int x, int) { return x == 3 ? 255 : 9; });
}

TEST(SaveFault, EveryFailingOperationLeavesTheArchiveAsItWas) {
    // How often a successful save calls each operation.
    FailingFileOps counting(Operation::Open, 0, 0);
    {
        // This save must succeed, or the counts would stop at the point of failure and the loop
        // below would miss the later calls.
        RewriteArchive file(Archive());
        ASSERT_TRUE(test::SaveNamed(file.doc, file.archive, "bbbb", NewImage(), counting));
    }
    int tried = 0;
    for (Operation kind : {Operation::Open, Operation::Write, Operation::Copy, Operation::Flush,
                           Operation::Rename, Operation::FlushFolder}) {
        // Without the swap, a failed folder flush comes after the rename: the test below covers it.
        if (kind == Operation::FlushFolder && !SystemCanExchangeNames())
            continue;
        // A kind that is not called gives no rounds here; the count of tries at the end catches
        // that.
        for (int n = 1; n <= counting.calls(kind); ++n) {
            for (int error : {EIO, ENOSPC}) {
                SCOPED_TRACE(std::string(NameOf(kind)) + " call " + std::to_string(n) + " fails with " +
                             std::to_string(error));
                RewriteArchive file(Archive());
                // The index in memory is copied first, since a failed save must leave that as it
                // was too, not just the file.
                const Document before = file.doc;
                FailingFileOps failing(kind, n, error);
                // A failed swap must end the save, not lead on to a plain rename. A failed folder
                // flush comes when the names are already swapped, so the old file has to get its
                // name back for the next check to hold.
                EXPECT_THROW(test::SaveNamed(file.doc, file.archive, "bbbb", NewImage(), failing), DatError);
                EXPECT_EQ(file.bytes(), file.original);
                EXPECT_TRUE(file.strayFiles().empty());
                EXPECT_TRUE(file.archive.isOpen());
                EXPECT_EQ(file.doc.IndexTable, before.IndexTable);
                // The archive still works: the next save goes through.
                EXPECT_TRUE(test::SaveNamed(file.doc, file.archive, "bbbb", NewImage()));
                EXPECT_TRUE(test::SamePixels(file.decoded(1), NewImage()));
                ++tried;
            }
        }
    }
    // Six kinds with at least one call each and two errors make 12; without the folder flush it is
    // 10.
    EXPECT_GE(tried, SystemCanExchangeNames() ? 12 : 10); // open, writes, copies, flush, rename, folder flush
}

// The real operations, except that the damageAt-th write puts one byte changed: what the
// disk might hand back for what was written.
class DamagingFileOps : public FileOps {
public:
    // With damageAt 0 no write is damaged and the object just counts.
    explicit DamagingFileOps(int damageAt) : damageAt_(damageAt) {}
    int writeAt(int fd, int64_t offset, std::string_view bytes) override {
        std::string written(bytes);
        // The count goes up before the test for emptiness, so empty writes keep their number but
        // stay unchanged.
        if (++writes_ == damageAt_ && !written.empty())
            written[written.size() / 2] = static_cast<char>(written[written.size() / 2] ^ 0x41);
        return FileOps::writeAt(fd, offset, written);
    }
    int writes() const { return writes_; }

private:
    int damageAt_;
    int writes_ = 0;
};

TEST(SaveFault, TheReadBackRefusesANewFileWhoseChunkOrIndexIsNotAsWritten) {
    DamagingFileOps counting(0);
    {
        RewriteArchive file(Archive());
        ASSERT_TRUE(test::SaveNamed(file.doc, file.archive, "bbbb", NewImage(), counting));
    }
    ASSERT_GE(counting.writes(), 2); // the new chunk and the index entries
    for (int n = 1; n <= counting.writes(); ++n) {
        SCOPED_TRACE("write " + std::to_string(n) + " damaged");
        RewriteArchive file(Archive());
        DamagingFileOps damaging(n);
        try {
            test::SaveNamed(file.doc, file.archive, "bbbb", NewImage(), damaging);
            // This records a failure without leaving the test, so the checks below and the other
            // writes still run.
            ADD_FAILURE() << "the damaged file was taken";
        } catch (const DatError& error) {
            // The text is checked because a DatError for some other reason would not show that the
            // read-back found the damage.
            EXPECT_NE(std::string(error.what()).find("did not read back"), std::string::npos) << error.what();
        }
        EXPECT_EQ(file.bytes(), file.original);
        EXPECT_TRUE(file.strayFiles().empty());
    }
}

TEST(SaveFault, WithoutSwapAFailedRenameLeavesTheArchiveAndAFailedFolderFlushSaysItWasReplaced) {
    {
        RewriteArchive file(Archive());
        // The swap answers EINVAL, so the save turns to the plain rename, and that is the call
        // that fails.
        FailingFileOps failing(Operation::Rename, 1, EIO, false);
        EXPECT_THROW(test::SaveNamed(file.doc, file.archive, "bbbb", NewImage(), failing), DatError);
        EXPECT_EQ(file.bytes(), file.original);
        EXPECT_TRUE(file.strayFiles().empty());
    }
    RewriteArchive file(Archive());
    // Here the rename has gone through and the old file is no longer there to put back. The save
    // must still throw, but its message has to say that the archive is the new one.
    FailingFileOps failing(Operation::FlushFolder, 1, EIO, false);
    try {
        test::SaveNamed(file.doc, file.archive, "bbbb", NewImage(), failing);
        FAIL() << "no error";
    } catch (const DatError& error) {
        EXPECT_NE(std::string(error.what()).find("was replaced"), std::string::npos) << error.what();
    }
    // The bytes on disk are loaded afresh, so the check does not lean on what the failed save left
    // in file.doc.
    RewriteArchive reopened(file.bytes());
    EXPECT_TRUE(test::SamePixels(reopened.decoded(1), NewImage()));
    EXPECT_TRUE(file.strayFiles().empty());
}

TEST(SaveFault, ArchiveGoneBeforeTheSave) {
    // An open descriptor keeps a removed file readable on POSIX, so the old chunks could still be
    // copied. The save must throw all the same and not bring the name back.
    RewriteArchive file(Archive());
    std::filesystem::remove(file.path);
    EXPECT_THROW(test::SaveNamed(file.doc, file.archive, "bbbb", NewImage()), DatError);
    EXPECT_TRUE(file.strayFiles().empty());
    EXPECT_FALSE(std::filesystem::exists(file.path));
}

TEST(SaveFault, ReadBackRefusalLeavesTheArchive) {
    RewriteArchive file(Archive());
    // Shows that the error came from the read-back callback; a DatError thrown before it would
    // satisfy EXPECT_THROW as well.
    bool verified = false;
    EXPECT_THROW(ReplaceFileAtomically(
                     file.path, [](ScratchWriter& out) { out.write(0, "half a file"); },
                     [&](const std::filesystem::path&) {
                         verified = true;
                         throw DatError("ART.DAT: refused");
                     }),
                 DatError);
    EXPECT_TRUE(verified);
    EXPECT_EQ(file.bytes(), file.original);
    EXPECT_TRUE(file.strayFiles().empty());
}

// A save killed at any moment leaves the old archive or the new one, whole.
TEST(SaveFault, KilledSavesLeaveAWholeArchive) {
    const PixelGrid first = GridFrom(64, 64, [](int x, int y) { return (x * 7 + y) % 200; });
    const PixelGrid second = GridFrom(64, 64, [](int x, int y) { return x < 20 ? 255 : (x + y) % 3; });
    RewriteArchive file(ArchiveBuilder()
                            .chunk("aaaaDATA", PlainChunk("AAAA", 4000))
                            .image("bbbb", "pal0", 64, 64, test::RowsOf(first))
                            .chunk("ccccDATA", PlainChunk("CCCC", 6000))
                            .build());
    const std::string withFirst = file.original;
    {
        RewriteArchive scratch(withFirst, "B.DAT");
        ASSERT_TRUE(test::SaveNamed(scratch.doc, scratch.archive, "bbbb", second));
    }
    RewriteArchive secondCopy(withFirst, "C.DAT");
    ASSERT_TRUE(test::SaveNamed(secondCopy.doc, secondCopy.archive, "bbbb", second));
    // The two byte strings are the whole set of allowed results. This needs saves that repeat
    // exactly: putting the first image back over the second must give the builder's bytes again.
    const std::string withSecond = secondCopy.bytes();

    std::mt19937 random(20240611);
    // Up to 40 ms, so a kill may come before the child has opened the archive or after several
    // saves. The delays follow the seed, but where a kill lands still depends on scheduling.
    std::uniform_int_distribution<int> delayMicroseconds(0, 40000);
    constexpr int Kills = 60;
    int foundSecond = 0;
    int strayLeft = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves the two images in turn until it is killed.
            Document doc;
            // The child opens the path itself, because earlier children may have put another file
            // there than the one file.archive holds.
            doc.ArchivePath = file.path;
            FileChannel archive;
            // No exception may leave this block, or the child would go on running the parent's
            // test code. It ends with status 3 instead, which the WIFSIGNALED check reports.
            try {
                archive.open(file.path);
                LoadIndex(doc, archive);
                for (int round = 0;; ++round) {
                    test::SaveNamed(doc, archive, "bbbb", (round % 2 == 0 ? second : first));
                }
            } catch (...) {
                ::_exit(3);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        // Waiting comes before reading the file: only then is the child surely gone and no longer
        // writing.
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped on its own at kill " << kill;

        const std::string now = file.bytes();
        ASSERT_TRUE(now == withFirst || now == withSecond) << "kill " << kill << " left a broken archive";
        // A separate copy is opened, so that decoding it leaves the archive under test alone.
        RewriteArchive reopened(now, "CHECK.DAT");
        ASSERT_TRUE(test::SamePixels(reopened.decoded(1), now == withFirst ? first : second));
        foundSecond += now == withSecond ? 1 : 0;
        for (const std::string& stray : file.strayFiles()) {
            // Removed at once so that the next round does not count it again.
            std::filesystem::remove(file.folder / stray); // scratch a killed save left behind
            ++strayLeft;
        }
    }
    // The kills fell on both sides of a swap, and some inside a save.
    EXPECT_GT(foundSecond, 0);
    EXPECT_LT(foundSecond, Kills);
    EXPECT_GT(strayLeft, 0);

    // The next save still works.
    file.archive.open(file.path);
    // The index must be loaded again after the reopening: the children have replaced the file, and
    // the one read at the start no longer describes it.
    LoadIndex(file.doc, file.archive);
    ASSERT_TRUE(test::SaveNamed(file.doc, file.archive, "bbbb", second));
    EXPECT_EQ(file.bytes(), withSecond);
}

} // namespace
} // namespace dat
