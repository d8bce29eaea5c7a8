/*
 * Passes reads and copies on to the system's file operations until one touches the bad stretch of
 * the chosen file, then answers EIO and counts the failure; readAt and copyRange both ask meets,
 * which compares the descriptor's file with the one identified at construction.
 */
#include "support/UnreadableStretch.h"

#include <cerrno>
#include <stdexcept>

namespace dat::test {

UnreadableStretch::UnreadableStretch(const std::filesystem::path& path, int64_t from, int64_t end)
    : from_(from), end_(end) {
    if (!IdentityAtPath(path, file_))
        throw std::runtime_error("no file to make unreadable: " + path.string());
}

bool UnreadableStretch::meets(int fd, int64_t offset, int64_t count) const {
    FileIdentity identity;
    // Half-open ranges: with [10, 20), 5 bytes from 5 end at 10 and miss it, 6 touch it.
    return count > 0 && offset < end_ && offset + count > from_ && IdentityOfDescriptor(fd, identity) &&
           identity.sameFile(file_);
}

int UnreadableStretch::readAt(int fd, int64_t offset, std::span<uint8_t> out, size_t& got) {
    if (!meets(fd, offset, static_cast<int64_t>(out.size())))
        return FileOps::readAt(fd, offset, out, got);
    // As a disk does: the bytes before the bad stretch come back short, the next read fails.
    if (offset < from_)
        return FileOps::readAt(fd, offset, out.first(static_cast<size_t>(from_ - offset)), got);
    got = 0;
    ++failures_;
    return EIO;
}

int UnreadableStretch::copyRange(int fromFd, int64_t fromOffset, int toFd, int64_t toOffset, int64_t count) {
    if (!meets(fromFd, fromOffset, count))
        return FileOps::copyRange(fromFd, fromOffset, toFd, toOffset, count);
    // Unlike a read, a copy that touches the stretch fails whole, with no short part first.
    ++failures_;
    return EIO;
}

} // namespace dat::test
