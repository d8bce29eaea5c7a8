#pragma once

#include "host/FileChannel.h"
#include "host/FileOps.h"

#include <atomic>
#include <filesystem>

namespace dat::test {

// The system's file operations, except that reading any byte of [from, end) (0-based) of
// one file fails with EIO, whether the bytes are read or copied: a disk with a bad block
// (a read that starts before the stretch comes back short, ending where it begins).
// The file is the one at path when the layer is made, under whichever name it is opened.
class UnreadableStretch : public FileOps {
public:
    UnreadableStretch(const std::filesystem::path& path, int64_t from, int64_t end);

    int readAt(int fd, int64_t offset, std::span<uint8_t> out, size_t& got) override;
    int copyRange(int fromFd, int64_t fromOffset, int toFd, int64_t toOffset, int64_t count) override;

    // How many reads and copies have failed so far.
    int failures() const { return failures_.load(); }

private:
    bool meets(int fd, int64_t offset, int64_t count) const;

    FileIdentity file_;
    int64_t from_;
    int64_t end_;
    std::atomic<int> failures_{0};
};

} // namespace dat::test
