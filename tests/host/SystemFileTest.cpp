// The system calls that differ between systems, as the archive's writers lean on them:
// a replace over a file another handle holds open, the write lock, non-ASCII names.
#include "host/ArchiveLock.h"
#include "host/AtomicReplace.h"
#include "host/DatError.h"
#include "host/FileChannel.h"
#include "host/Folders.h"
#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <future>

namespace dat::test {
namespace {

void ReplaceWith(const std::filesystem::path& target, const std::string& bytes, ArchiveWriteLock* lock) {
    ReplaceFileAtomically(
        target, [&](ScratchWriter& out) { out.write(0, bytes); }, [](const std::filesystem::path&) {},
        RealFileOps(), lock);
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> names;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        names.push_back(item.path().filename());
    return names;
}

TEST(SystemFile, ReplaceOverAFileThatAnotherHandleHoldsOpen) {
    TempFolder temp;
    const std::filesystem::path archive = temp.path() / "ART.DAT";
    WriteWholeFile(archive, "old bytes");
    FileChannel reader;
    reader.open(archive);
    {
        ArchiveWriteLock lock(archive);
        ReplaceWith(archive, "the first new bytes", &lock);
        // A second write under the same lock finds the new file its own, not another writer's.
        ArchiveWriteLock again(archive, std::chrono::milliseconds(50));
        ReplaceWith(archive, "the new bytes", &again);
    }
    EXPECT_EQ(ReadWholeFile(archive), "the new bytes");
    EXPECT_EQ(reader.read(1, 9), "old bytes"); // the open file lives on under no name
    EXPECT_THROW(CheckUnchangedOnDisk(reader), DatError);
    reader.close(); // a removed file that is still open may keep its name until then
    EXPECT_EQ(FilesIn(temp.path()), std::vector<std::filesystem::path>{"ART.DAT"});
}

TEST(SystemFile, TheWriteLockRefusesASecondWriterButNoReader) {
    TempFolder temp;
    const std::filesystem::path archive = temp.path() / "ART.DAT";
    WriteWholeFile(archive, "archive bytes");
    ArchiveWriteLock lock(archive);

    // Another thread stands for another writer: the lock nests only within one thread.
    auto second = std::async(std::launch::async, [&] {
        try {
            ArchiveWriteLock other(archive, std::chrono::milliseconds(50));
            return std::string("taken");
        } catch (const DatError& error) {
            return std::string(error.what());
        }
    });
    EXPECT_EQ(second.get(), "ART.DAT is being written by another program");

    int fd = -1;
    ASSERT_EQ(OpenFile(archive, OpenFor::Reading, fd), 0);
    EXPECT_FALSE(TryLockExclusive(fd));
    CloseFile(fd);
    FileChannel reader;
    reader.openExisting(archive);
    EXPECT_EQ(reader.read(1, 13), "archive bytes");
}

TEST(SystemFile, NonAsciiNamesKeepTheirCharactersThroughAReplace) {
    TempFolder temp;
    const std::filesystem::path folder = temp.path() / PathFromUtf8("Données ✓");
    std::filesystem::create_directory(folder);
    const std::filesystem::path archive = folder / PathFromUtf8("ÄRT 日本.DAT");
    EXPECT_EQ(archive.filename().string(), "ÄRT 日本.DAT");
    WriteWholeFile(archive, "old");
    {
        ArchiveWriteLock lock(archive);
        ReplaceWith(archive, "new", &lock);
    }
    EXPECT_EQ(ReadWholeFile(archive), "new");
    // Neither a scratch file nor a file of a garbled name is left beside it.
    EXPECT_EQ(FilesIn(folder), std::vector<std::filesystem::path>{archive.filename()});
    FileIdentity identity;
    EXPECT_TRUE(IdentityAtPath(archive, identity));
    EXPECT_EQ(identity.size, 3);
}

} // namespace
} // namespace dat::test
