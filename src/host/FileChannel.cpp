/*
 * Turns a file descriptor into a file addressed by 1-based positions. Both ways of opening end in
 * adopt, which resets the state that later reads, writes and identity checks share. Reads go
 * through the operations object picked up at opening and put zeros where the file has no bytes,
 * while writes and flushes call the system functions directly. The identity is taken at opening
 * and changes only when refreshed, so a caller that writes here and then wants
 * CheckUnchangedOnDisk to pass must call refreshIdentity in between.
 */
#include "FileChannel.h"

#include "DatError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace dat {

namespace {

std::string describe(const std::filesystem::path& path, const char* what, int error) {
    return path.filename().string() + ": " + what + " (" + std::strerror(error) + ")";
}

} // namespace

bool IdentityOfDescriptor(int fd, FileIdentity& identity) {
    FileStatus status;
    if (StatusOfDescriptor(fd, status) != 0)
        return false;
    identity = status.identity;
    return true;
}

bool IdentityAtPath(const std::filesystem::path& path, FileIdentity& identity) {
    FileStatus status;
    if (StatusAtPath(path, status) != 0)
        return false;
    identity = status.identity;
    return true;
}

// Since readInto gives zeros past the end, expected zeros also match where the file is too short;
// a caller that cares must compare the length as well. Empty bytes match without a read. 600 KiB
// is compared as 256, 256 and 88 KiB.
bool FileHolds(const FileChannel& file, int64_t position, std::string_view bytes) {
    constexpr size_t Block = size_t{256} << 10;
    std::vector<uint8_t> read(std::min(Block, bytes.size()));
    for (size_t done = 0; done < bytes.size(); done += Block) {
        const size_t count = std::min(Block, bytes.size() - done);
        file.readInto(position + static_cast<int64_t>(done), {read.data(), count});
        if (std::memcmp(read.data(), bytes.data() + done, count) != 0)
            return false;
    }
    return true;
}

void CheckUnchangedOnDisk(const FileChannel& channel) {
    FileIdentity now;
    // A path that cannot be examined, such as a deleted file, counts as changed.
    if (!IdentityAtPath(channel.path(), now) || !(now == channel.identity()))
        throw DatError(channel.path().filename().string() +
                       " has changed on disk since it was opened; open it again");
}

void CheckArchiveWritable(const FileChannel& channel) {
    if (!channel.isOpen())
        throw DatError("No archive is open: nothing was written");
    if (!channel.isWritable())
        throw DatError(channel.path().filename().string() +
                       ": the archive is read-only; nothing was written");
}

FileChannel::~FileChannel() {
    close();
}

FileChannel::FileChannel(FileChannel&& other) noexcept
    : fd_(other.fd_), ops_(other.ops_), writable_(other.writable_), nextWrite_(other.nextWrite_),
      path_(std::move(other.path_)), identity_(other.identity_) {
    // The descriptor now has one owner; otherwise the destructor of other would close it under
    // this channel.
    other.fd_ = -1;
}

FileChannel& FileChannel::operator=(FileChannel&& other) noexcept {
    // Without this test, assigning a channel to itself would close the very file it should keep.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        ops_ = other.ops_;
        writable_ = other.writable_;
        nextWrite_ = other.nextWrite_;
        path_ = std::move(other.path_);
        identity_ = other.identity_;
        other.fd_ = -1;
    }
    return *this;
}

void FileChannel::open(const std::filesystem::path& path) {
    // Closing comes first, so a failed open leaves the channel closed rather than still on the
    // previous file.
    close();
    int fd = -1;
    int error = OpenFile(path, OpenFor::ReadingAndWritingOrCreating, fd);
    bool writable = true;
    // Only a refusal of write access leads to the second, read-only attempt; any other error is
    // reported as it is.
    if (error == EACCES || error == EROFS || error == EPERM) {
        error = OpenFile(path, OpenFor::Reading, fd);
        writable = false;
    }
    if (error)
        throw DatError(describe(path, "cannot be opened", error));
    adopt(fd, writable, path);
}

void FileChannel::openExisting(const std::filesystem::path& path) {
    close();
    int fd = -1;
    if (int error = OpenFile(path, OpenFor::Reading, fd))
        throw DatError(describe(path, "cannot be opened", error));
    adopt(fd, false, path);
}

void FileChannel::adopt(int fd, bool writable, const std::filesystem::path& path) {
    fd_ = fd;
    // Fixed for as long as this file stays open: replacing the operations later does not affect
    // its reads.
    ops_ = &RealFileOps();
    writable_ = writable;
    nextWrite_ = 1;
    path_ = path;
    refreshIdentity();
}

void FileChannel::refreshIdentity() {
    // IdentityOfDescriptor leaves its argument alone when it fails, so clearing first keeps a
    // stale identity from surviving.
    identity_ = FileIdentity{};
    IdentityOfDescriptor(fd_, identity_);
}

// path_ is kept, so path() still names the last file after closing.
void FileChannel::close() {
    CloseFile(fd_);
    fd_ = -1;
    writable_ = false;
    nextWrite_ = 1;
    identity_ = FileIdentity{};
}

int64_t FileChannel::length() const {
    if (fd_ < 0)
        return 0;
    FileStatus status;
    if (int error = StatusOfDescriptor(fd_, status))
        throw ReadError(describe(path_, "could not be examined", error)); // not an empty file
    return status.identity.size;
}

void FileChannel::readInto(int64_t position, std::span<uint8_t> out) const {
    if (out.empty())
        return;
    int64_t offset = position - 1;
    size_t skip = 0;
    // Covers a closed channel and a range wholly before the first byte: 4 bytes at position -3
    // give offset -4, so all of them are zeros.
    if (fd_ < 0 || (offset < 0 && static_cast<uint64_t>(-offset) >= out.size())) {
        std::memset(out.data(), 0, out.size());
        return;
    }
    if (offset < 0) {
        // Positions before the first byte hold nothing either.
        skip = static_cast<size_t>(-offset);
        std::memset(out.data(), 0, skip);
        offset = 0;
    }
    size_t done = skip;
    while (done < out.size()) {
        // done includes the skipped zeros, which have no place in the file, so they are taken off
        // again. The loop goes on after a short read.
        const int64_t at = offset + static_cast<int64_t>(done - skip);
        size_t got = 0;
        if (int error = ops_->readAt(fd_, at, out.subspan(done), got); error != 0)
            throw ReadError(path_.filename().string() + ": could not be read at offset " +
                            std::to_string(at) + " (" + std::strerror(error) + ")");
        if (got == 0)
            break;
        done += got;
    }
    // Past the end of the file the bytes read as zero.
    std::memset(out.data() + done, 0, out.size() - done);
}

std::string FileChannel::read(int64_t position, int64_t count) const {
    if (count <= 0)
        return {};
    std::string bytes(static_cast<size_t>(count), '\0');
    readInto(position, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
    return bytes;
}

uint8_t FileChannel::readByte(int64_t position) const {
    uint8_t byte = 0;
    readInto(position, {&byte, 1});
    return byte;
}

void FileChannel::write(int64_t position, std::string_view bytes) {
    if (fd_ < 0)
        throw DatError("no file is open to write to");
    if (!writable_)
        throw DatError(path_.filename().string() + ": the file is read-only");
    // Unlike a read, which fills such positions with zeros, a write there is refused.
    if (position < 1)
        throw DatError(path_.filename().string() + ": cannot write before the first byte");
    if (int error = WriteAt(fd_, position - 1, bytes))
        throw DatError(describe(path_, "could not be written", error));
    // Moves only after a successful write: 3 bytes at position 5 make the next write start at 8.
    nextWrite_ = position + static_cast<int64_t>(bytes.size());
}

void FileChannel::write(std::string_view bytes) {
    write(nextWrite_, bytes);
}

void FileChannel::flush() {
    // A closed or read-only channel has nothing to flush, so this is no error.
    if (fd_ < 0 || !writable_)
        return;
    if (int error = FlushFile(fd_))
        throw DatError(describe(path_, "could not be flushed to disk", error));
}

} // namespace dat
