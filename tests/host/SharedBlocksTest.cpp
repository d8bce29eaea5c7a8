#include "host/AtomicReplace.h"

#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dat::test {
namespace {

struct Range {
    int64_t from;
    int64_t to;
    int64_t count;
    bool operator==(const Range&) const = default;
};

// Records the copies and clones of a rewrite; a clone copies the bytes (as sharing them
// would give the same content) or, with cloning off, fails as a file system without
// shared blocks does.
class RecordingOps : public FileOps {
public:
    explicit RecordingOps(bool canClone) : canClone_(canClone) {}
    int copyRange(int fromFd, int64_t fromOffset, int toFd, int64_t toOffset, int64_t count) override {
        copies.push_back({fromOffset, toOffset, count});
        return FileOps::copyRange(fromFd, fromOffset, toFd, toOffset, count);
    }
    int cloneRange(int fromFd, int64_t fromOffset, int toFd, int64_t toOffset, int64_t count) override {
        clones.push_back({fromOffset, toOffset, count});
        return canClone_ ? FileOps::copyRange(fromFd, fromOffset, toFd, toOffset, count) : EOPNOTSUPP;
    }
    std::vector<Range> copies;
    std::vector<Range> clones;

private:
    bool canClone_;
};

int64_t BlockSizeIn(const std::filesystem::path& folder) {
    struct stat info {};
    EXPECT_EQ(::stat(folder.c_str(), &info), 0);
    return info.st_blksize;
}

std::string Filler(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 509) & 0xFF);
    return bytes;
}

// A new file made of the old one's head in place, new bytes, and its tail moved by one byte.
std::string Rewrite(const std::filesystem::path& path, FileOps& ops, int64_t headLength, int64_t tailFrom) {
    const std::string old = ReadWholeFile(path);
    const int source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(source, 0);
    ReplaceFileAtomically(
        path,
        [&](ScratchWriter& out) {
            out.copyFrom(source, 0, 0, headLength);
            out.write(headLength, "new");
            out.copyFrom(source, tailFrom, headLength + 3, static_cast<int64_t>(old.size()) - tailFrom);
        },
        [](const std::filesystem::path&) {}, ops);
    ::close(source);
    return old.substr(0, static_cast<size_t>(headLength)) + "new" + old.substr(static_cast<size_t>(tailFrom));
}

TEST(SharedBlocks, WholeBlocksWhereBothOffsetsAgreeAreClonedAndOnlyTheEdgesCopied) {
    TempFolder folder;
    const int64_t block = BlockSizeIn(folder.path());
    const std::filesystem::path path = folder / "ART.DAT";
    WriteWholeFile(path, Filler(static_cast<size_t>(6 * block + 100)));
    RecordingOps ops(true);
    const int64_t head = 3 * block + 10; // ends inside the fourth block
    const std::string expected = Rewrite(path, ops, head, head + 2);
    EXPECT_TRUE(ReadWholeFile(path) == expected);
    // The head's whole blocks are shared; its last ten bytes are copied. The tail moved by
    // one byte agrees with no block of the old file: all of it is copied.
    EXPECT_EQ(ops.clones, (std::vector<Range>{{0, 0, 3 * block}}));
    EXPECT_EQ(ops.copies, (std::vector<Range>{{3 * block, 3 * block, 10},
                                              {head + 2, head + 3, 6 * block + 100 - head - 2}}));
}

TEST(SharedBlocks, WithoutCloningEverythingIsCopiedAndTheFileIsTheSame) {
    TempFolder folder;
    const int64_t block = BlockSizeIn(folder.path());
    const std::filesystem::path path = folder / "ART.DAT";
    WriteWholeFile(path, Filler(static_cast<size_t>(5 * block)));
    RecordingOps ops(false);
    const std::string expected = Rewrite(path, ops, 2 * block + 1, 2 * block + 1);
    EXPECT_TRUE(ReadWholeFile(path) == expected);
    EXPECT_EQ(ops.clones.size(), 1u); // tried once, then no more
    int64_t copied = 0;
    for (const Range& copy : ops.copies)
        copied += copy.count;
    EXPECT_EQ(copied, 5 * block);
}

} // namespace
} // namespace dat::test
