#include "host/OutputFiles.h"

#include "host/DatError.h"
#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace dat {
namespace {

using test::ReadWholeFile;
using test::TempFolder;
using test::WriteWholeFile;

// Real operations, but one rename (or swap of names), the n-th, fails.
class OneRenameFails : public FileOps {
public:
    explicit OneRenameFails(int n) : left_(n) {}
    int exchange(const std::filesystem::path& first, const std::filesystem::path& second) override {
        return --left_ == 0 ? EIO : FileOps::exchange(first, second);
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return --left_ == 0 ? EIO : FileOps::rename(from, to);
    }

private:
    int left_;
};

size_t FilesIn(const std::filesystem::path& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(OutputFileSet, CommitsEveryFileOrLeavesTheFolderAsItWas) {
    TempFolder folder;
    WriteWholeFile(folder / "a.bmp", "old a");
    {
        OutputFileSet files;
        files.add(folder / "a.bmp", "new a");
        files.add(folder / "b.bmp", "new b");
        files.commit();
    }
    EXPECT_EQ(ReadWholeFile(folder / "a.bmp"), "new a");
    EXPECT_EQ(ReadWholeFile(folder / "b.bmp"), "new b");
    EXPECT_EQ(FilesIn(folder.path()), 2u) << "no scratch file is left";

    // The third rename fails: the two files already moved are put back.
    {
        OneRenameFails failing(3);
        OutputFileSet files(failing);
        files.add(folder / "a.bmp", "newer a");
        files.add(folder / "c.bmp", "new c");
        files.add(folder / "b.bmp", "newer b");
        EXPECT_THROW(files.commit(), DatError);
    }
    EXPECT_EQ(ReadWholeFile(folder / "a.bmp"), "new a");
    EXPECT_EQ(ReadWholeFile(folder / "b.bmp"), "new b");
    EXPECT_FALSE(std::filesystem::exists(folder / "c.bmp"));
    EXPECT_EQ(FilesIn(folder.path()), 2u);
}

// A new file gets 0666 less the umask, as any program's; a replaced one keeps its bits.
TEST(OutputFileSet, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirBits) {
    TempFolder folder;
    WriteWholeFile(folder / "kept.bmp", "old");
    std::filesystem::permissions(folder / "kept.bmp", std::filesystem::perms(0604));
    const mode_t before = ::umask(027);
    {
        OutputFileSet files;
        files.add(folder / "new.bmp", "new");
        files.add(folder / "kept.bmp", "newer");
        files.commit();
    }
    ::umask(before);
    auto bits = [&](const char* name) {
        return static_cast<unsigned>(std::filesystem::status(folder / name).permissions()) & 0777u;
    };
    EXPECT_EQ(bits("new.bmp"), 0640u);
    EXPECT_EQ(bits("kept.bmp"), 0604u);
}

TEST(OutputFileSet, AFolderInTheWayFailsTheSetBeforeAnythingMoves) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "b.bmp");
    {
        OutputFileSet files;
        files.add(folder / "a.bmp", "a");
        files.add(folder / "b.bmp", "b");
        EXPECT_THROW(files.commit(), DatError);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "a.bmp"));
    EXPECT_EQ(FilesIn(folder.path()), 1u);
}

TEST(OutputFileSet, NeverTouchesAFileItDidNotMake) {
    TempFolder folder;
    // A file of someone else's that looks like a scratch file of ours.
    const std::filesystem::path lookalike = ScratchPathFor(folder / "a.bmp", 0);
    WriteWholeFile(lookalike, "not ours");
    {
        OutputFileSet abandoned; // destroyed before its commit
        abandoned.add(folder / "a.bmp", "a");
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "a.bmp"));
    WriteFileAtomically(folder / "a.bmp", "a");
    EXPECT_EQ(ReadWholeFile(folder / "a.bmp"), "a");
    EXPECT_EQ(ReadWholeFile(lookalike), "not ours");
    EXPECT_EQ(FilesIn(folder.path()), 2u);
}

// The kept file (an archive the outputs are drawn from) is never a target: not by its own
// name, a hard link or a symbolic link, nor by a link made between add() and commit().
TEST(OutputFileSet, NeverReplacesTheKeptFile) {
    TempFolder folder;
    WriteWholeFile(folder / "ART.DAT", "archive");
    FileChannel archive;
    archive.openExisting(folder / "ART.DAT");
    std::filesystem::create_hard_link(folder / "ART.DAT", folder / "hard.bmp");
    std::filesystem::create_symlink("ART.DAT", folder / "soft.bmp");
    for (const char* name : {"ART.DAT", "hard.bmp", "soft.bmp"}) {
        OutputFileSet files;
        files.keep(KeptFileOf(archive));
        try {
            files.add(folder / name, "picture");
            ADD_FAILURE() << name << " was taken";
        } catch (const DatError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string(name) + ": that is the archive ART.DAT (the same file); an export "
                                          "never replaces the archive it reads; nothing was written");
        }
        EXPECT_EQ(files.size(), 0u) << "no scratch file was made";
    }
    {
        OutputFileSet files;
        files.keep(KeptFileOf(archive));
        files.add(folder / "late.bmp", "picture");
        files.add(folder / "other.bmp", "picture");
        std::filesystem::create_hard_link(folder / "ART.DAT", folder / "late.bmp");
        EXPECT_THROW(files.commit(), DatError);
    }
    EXPECT_EQ(ReadWholeFile(folder / "ART.DAT"), "archive");
    EXPECT_EQ(ReadWholeFile(folder / "late.bmp"), "archive");
    EXPECT_FALSE(std::filesystem::exists(folder / "other.bmp"));
    EXPECT_EQ(FilesIn(folder.path()), 4u);

    OutputFileSet unrelated; // a closed channel keeps nothing
    unrelated.keep(KeptFileOf(FileChannel()));
    unrelated.add(folder / "free.bmp", "picture");
    unrelated.commit();
    EXPECT_EQ(ReadWholeFile(folder / "free.bmp"), "picture");
}

} // namespace
} // namespace dat
