#include "host/OutputFiles.h"

#include "host/DatError.h"
#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/stat.h>

namespace dat {
namespace {

using test::ReadWholeFile;
using test::TempFolder;
using test::WriteWholeFile;

// Real operations, but one of those that put a file at its target's name (a rename, a
// swap of names, a name given to an unnamed file), the n-th, fails.
class OneRenameFails : public FileOps {
public:
    explicit OneRenameFails(int n) : left_(n) {}
    int exchange(const std::filesystem::path& first, const std::filesystem::path& second) override {
        return --left_ == 0 ? EIO : FileOps::exchange(first, second);
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return toTarget(to) && --left_ == 0 ? EIO : FileOps::rename(from, to);
    }
    int linkUnnamed(int fd, const std::filesystem::path& path) override {
        return toTarget(path) && --left_ == 0 ? EIO : FileOps::linkUnnamed(fd, path);
    }

private:
    static bool toTarget(const std::filesystem::path& path) {
        return ScratchTargetName(path.filename().string()).empty();
    }
    int left_;
};

size_t FilesIn(const std::filesystem::path& folder) {
    // Counts folders too, but does not look inside them.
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

// Where the system cannot make files without a name, or cannot name them (no /proc), the
// set writes named scratch files instead, all or nothing as before, and asks only once.
class UnnamedFilesRefused : public OneRenameFails {
public:
    enum class Refused { Making, Naming };
    UnnamedFilesRefused(Refused refused, int failingRename)
        : OneRenameFails(failingRename), refused_(refused) {}
    int createUnnamed(const std::filesystem::path& folder, unsigned mode, int& fd) override {
        ++asked;
        return refused_ == Refused::Making ? EOPNOTSUPP : FileOps::createUnnamed(folder, mode, fd);
    }
    int linkUnnamed(int fd, const std::filesystem::path& path) override {
        return refused_ == Refused::Naming ? EPERM : OneRenameFails::linkUnnamed(fd, path);
    }
    int asked = 0;

private:
    Refused refused_;
};

TEST(OutputFileSet, WritesNamedScratchFilesWhereUnnamedOnesCannotBeMadeOrNamed) {
    for (auto refused : {UnnamedFilesRefused::Refused::Making, UnnamedFilesRefused::Refused::Naming}) {
        SCOPED_TRACE(refused == UnnamedFilesRefused::Refused::Making ? "making" : "naming");
        TempFolder folder;
        WriteWholeFile(folder / "a.bmp", "old a");
        {
            UnnamedFilesRefused ops(refused, 0);
            OutputFileSet files(ops);
            for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
                files.add(folder / name, std::string("new ") + name[0]);
            files.commit();
            EXPECT_EQ(ops.asked, 1) << "one refusal holds for the folder";
        }
        EXPECT_EQ(ReadWholeFile(folder / "a.bmp"), "new a");
        EXPECT_EQ(ReadWholeFile(folder / "c.bmp"), "new c");
        EXPECT_EQ(FilesIn(folder.path()), 3u);
        {
            UnnamedFilesRefused ops(refused, 3);
            OutputFileSet files(ops);
            for (const char* name : {"d.bmp", "a.bmp", "e.bmp"})
                files.add(folder / name, "newer");
            EXPECT_THROW(files.commit(), DatError);
        }
        EXPECT_EQ(ReadWholeFile(folder / "a.bmp"), "new a");
        EXPECT_EQ(FilesIn(folder.path()), 3u);
    }
}

// A batch may name two of its files alike ("Save all as bitmaps" uses the short name for
// every later entry of a name): the file added last is the one that stays.
TEST(OutputFileSet, ATargetAddedTwiceGetsTheFileAddedLast) {
    for (bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "over an old file" : "a new name");
        TempFolder folder;
        if (existed)
            WriteWholeFile(folder / "a.bmp", "old");
        {
            OutputFileSet files;
            for (const char* bytes : {"first", "second", "third"})
                files.add(folder / "a.bmp", bytes);
            files.add(folder / "b.bmp", "b");
            files.commit();
        }
        EXPECT_EQ(ReadWholeFile(folder / "a.bmp"), "third");
        EXPECT_EQ(FilesIn(folder.path()), 2u);
        {
            OneRenameFails failing(3);
            OutputFileSet files(failing);
            files.add(folder / "a.bmp", "fourth");
            files.add(folder / "a.bmp", "fifth");
            files.add(folder / "c.bmp", "c");
            EXPECT_THROW(files.commit(), DatError);
        }
        EXPECT_EQ(ReadWholeFile(folder / "a.bmp"), "third");
        EXPECT_EQ(FilesIn(folder.path()), 2u);
    }
}

// The set looks at a folder once when it first writes there; what appears at a target
// after its file was added is found by the commit, in a small set and in one of many.
TEST(OutputFileSet, WhatAppearsAtATargetAfterItsFileWasAddedIsFoundByTheCommit) {
    enum class Appears { Folder, LinkToTheKeptFile, File };
    for (int count : {2, 100}) {
        for (Appears appears : {Appears::Folder, Appears::LinkToTheKeptFile, Appears::File}) {
            SCOPED_TRACE(std::to_string(count) + " files, case " + std::to_string(static_cast<int>(appears)));
            TempFolder folder;
            WriteWholeFile(folder / "ART.DAT", "archive");
            FileChannel archive;
            archive.openExisting(folder / "ART.DAT");
            const std::filesystem::path late = folder / "1.bmp";
            {
                OutputFileSet files;
                files.keep(KeptFileOf(archive));
                for (int i = 0; i < count; ++i)
                    files.add(folder / (std::to_string(i) + ".bmp"), std::to_string(i));
                if (appears == Appears::Folder)
                    std::filesystem::create_directory(late);
                else if (appears == Appears::LinkToTheKeptFile)
                    std::filesystem::create_hard_link(folder / "ART.DAT", late);
                else
                    WriteWholeFile(late, "made meanwhile");
                if (appears == Appears::File)
                    files.commit();
                else
                    EXPECT_THROW(files.commit(), DatError);
            }
            if (appears == Appears::File) {
                EXPECT_EQ(ReadWholeFile(late), "1");
                EXPECT_EQ(FilesIn(folder.path()), static_cast<size_t>(count) + 1);
            } else {
                EXPECT_FALSE(std::filesystem::exists(folder / "0.bmp"));
                EXPECT_EQ(FilesIn(folder.path()), 2u);
            }
            EXPECT_EQ(ReadWholeFile(folder / "ART.DAT"), "archive");
        }
    }
}

// What a batch that names its files after what exists is told: the set's own targets, and
// ordinary files (also through a link) as the folder held them.
TEST(OutputFileSet, TellsWhereAnOrdinaryFileWillBe) {
    TempFolder folder;
    WriteWholeFile(folder / "file.bmp", "old");
    std::filesystem::create_directory(folder / "folder.bmp");
    std::filesystem::create_symlink("file.bmp", folder / "link.bmp");
    std::filesystem::create_symlink("missing.bmp", folder / "dangling.bmp");
    OutputFileSet files;
    files.add(folder / "held.bmp", "new");
    const std::pair<const char*, bool> cases[] = {{"file.bmp", true},      {"link.bmp", true},
                                                  {"held.bmp", true},      {"folder.bmp", false},
                                                  {"dangling.bmp", false}, {"none.bmp", false}};
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(files.fileWillBeAt(folder / name), expected) << name;
}

// A new file gets 0666 less the umask, as any program's; a replaced one keeps its bits.
TEST(OutputFileSet, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirBits) {
    TempFolder folder;
    WriteWholeFile(folder / "kept.bmp", "old");
    std::filesystem::permissions(folder / "kept.bmp", std::filesystem::perms(0604));
    // The mask belongs to the whole process, so it is restored below. 0666 less 027 is 0640. The
    // mask would turn 0604 into 0600, so an unchanged 0604 shows that it was not applied to the
    // replaced file.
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
    // The one entry is the folder b.bmp itself.
    EXPECT_EQ(FilesIn(folder.path()), 1u);
}

// Counts the flushes; the file system flush fails with fileSystemError when it is set.
class CountingFlushes : public FileOps {
public:
    int flush(int fd) override {
        ++files;
        return FileOps::flush(fd);
    }
    int flushFileSystem(int fd) override {
        ++fileSystems;
        return fileSystemError ? fileSystemError : FileOps::flushFileSystem(fd);
    }
    int flushFolder(const std::filesystem::path& folder) override {
        ++folders;
        return FileOps::flushFolder(folder);
    }
    int files = 0;
    int fileSystems = 0;
    int folders = 0;
    int fileSystemError = 0;
};

TEST(OutputFileSet, FlushesTheSetOnceAndEachFolderOnce) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "sub");
    CountingFlushes ops;
    {
        OutputFileSet files(ops);
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "sub/d.bmp"})
            files.add(folder / name, name);
        files.commit();
    }
    // Where the system has no flush of a whole file system, each file is flushed instead.
    const bool wholeFileSystem = FileOps().flushFileSystem(-1) != ENOSYS;
    EXPECT_EQ(ops.files, wholeFileSystem ? 0 : 4);
    EXPECT_EQ(ops.fileSystems, 1) << "both folders lie on one file system";
    EXPECT_EQ(ops.folders, 2);
    EXPECT_EQ(ReadWholeFile(folder / "sub/d.bmp"), "sub/d.bmp");

    // A set of one flushes its file, not the whole file system.
    CountingFlushes single;
    WriteFileAtomically(folder / "a.bmp", "one", single);
    EXPECT_EQ(single.files, 1);
    EXPECT_EQ(single.fileSystems, 0);
    EXPECT_EQ(single.folders, 1);
}

TEST(OutputFileSet, AFailedFlushOfTheSetPutsNothingInPlace) {
    TempFolder folder;
    WriteWholeFile(folder / "a.bmp", "old a");
    CountingFlushes failing;
    failing.fileSystemError = EIO;
    {
        OutputFileSet files(failing);
        files.add(folder / "a.bmp", "new a");
        files.add(folder / "b.bmp", "new b");
        EXPECT_THROW(files.commit(), DatError);
    }
    EXPECT_EQ(ReadWholeFile(folder / "a.bmp"), "old a");
    EXPECT_EQ(FilesIn(folder.path()), 1u);
}

// Where the file system cannot be flushed at once, each file is, also those the set had
// to close because it may keep only so many descriptors open.
TEST(OutputFileSet, WithoutAFileSystemFlushEachFileIsFlushedEvenPastTheDescriptorsItKeeps) {
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit few = before;
    few.rlim_cur = std::min<rlim_t>(before.rlim_cur, 64); // it keeps 32 open
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    TempFolder folder;
    CountingFlushes ops;
    ops.fileSystemError = ENOSYS;
    {
        OutputFileSet files(ops);
        for (int i = 0; i < 100; ++i)
            files.add(folder / (std::to_string(i) + ".bmp"), std::to_string(i));
        files.commit();
    }
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(ops.files, 100);
    EXPECT_EQ(FilesIn(folder.path()), 100u);
    EXPECT_EQ(ReadWholeFile(folder / "99.bmp"), "99");
}

// A killed writer's scratch file of a target the set writes goes; a live writer's
// (locked), another target's and a file that only looks similar stay.
// Every stale scratch file of the folder goes, of whatever target (a killed export of
// other pictures or another format); a live writer's and files of other names stay.
TEST(OutputFileSet, RemovesScratchFilesAKilledWriterLeftButNoLiveWritersNorAnyoneElses) {
    TempFolder folder;
    const std::filesystem::path killed = ScratchPathFor(folder / "a.bmp", 0);
    const std::filesystem::path killedLater = ScratchPathFor(folder / "a.bmp", 7);
    const std::filesystem::path otherTarget = ScratchPathFor(folder / "c.bmp", 0);
    const std::filesystem::path lookalike = folder / "a.bmp.saving-x.out";
    for (const auto& path : {killed, killedLater, otherTarget, lookalike})
        WriteWholeFile(path, "left");

    OutputFileSet live;
    live.add(folder / "b.bmp", "live b"); // not committed yet: its scratch file is held
    {
        OutputFileSet files;
        files.add(folder / "a.bmp", "a");
        files.add(folder / "b.bmp", "b");
        files.commit();
    }
    EXPECT_FALSE(std::filesystem::exists(killed));
    EXPECT_FALSE(std::filesystem::exists(killedLater));
    EXPECT_TRUE(std::filesystem::exists(ScratchPathFor(folder / "b.bmp", 0))) << "the live writer's";
    live.commit();
    EXPECT_EQ(ReadWholeFile(folder / "b.bmp"), "live b");
    EXPECT_FALSE(std::filesystem::exists(otherTarget));
    EXPECT_EQ(ReadWholeFile(lookalike), "left");
    EXPECT_EQ(FilesIn(folder.path()), 3u);

    // A set given up before its commit leaves nothing of its own.
    {
        OutputFileSet abandoned;
        abandoned.add(folder / "d.bmp", "d");
    }
    EXPECT_EQ(FilesIn(folder.path()), 3u);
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

// An archive whose name is a scratch name of a target is no killed writer's leftover:
// the set drawn from it keeps it, as every other set removes such a file.
TEST(OutputFileSet, KeepsAKeptFileNamedLikeALeftover) {
    TempFolder folder;
    const std::filesystem::path archivePath = ScratchPathFor(folder / "a.bmp", 0);
    WriteWholeFile(archivePath, "archive");
    FileChannel archive;
    archive.openExisting(archivePath);
    OutputFileSet files;
    files.keep(KeptFileOf(archive));
    files.add(folder / "a.bmp", "picture");
    files.commit();
    EXPECT_EQ(ReadWholeFile(archivePath), "archive");
    EXPECT_EQ(ReadWholeFile(folder / "a.bmp"), "picture");

    WriteFileAtomically(folder / "a.bmp", "again", KeptFileOf(archive));
    EXPECT_EQ(ReadWholeFile(archivePath), "archive");
    WriteFileAtomically(folder / "a.bmp", "third");
    EXPECT_FALSE(std::filesystem::exists(archivePath)) << "without the kept file, a leftover";
}

} // namespace
} // namespace dat
