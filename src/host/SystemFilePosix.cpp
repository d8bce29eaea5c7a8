/*
 * Carries out the host layer's file calls on POSIX descriptors and paths. Calls that can fail hand
 * back 0 or an errno value, and their results come out through reference parameters. Reads and
 * writes name their own offset, so they do not depend on the descriptor's file position. Status by
 * path and status by descriptor pass through the same translation from struct stat, so the two can
 * be compared to see whether a name still leads to the file that is open.
 */
#include "SystemFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __APPLE__
#include <cstdint>
#include <mach-o/dyld.h>
#include <vector>
#endif

namespace dat {

namespace {

// Call it straight after the failing call, before anything else can change errno. An errno of 0
// becomes EIO, because 0 would tell the caller that the call had succeeded.
int lastError() {
    return errno != 0 ? errno : EIO;
}

void FromStat(const struct stat& info, FileStatus& status) {
    status.identity.device = static_cast<uint64_t>(info.st_dev);
    status.identity.inode = static_cast<uint64_t>(info.st_ino);
    status.identity.size = static_cast<int64_t>(info.st_size);
#ifdef __APPLE__
    status.identity.modifiedSeconds = static_cast<int64_t>(info.st_mtimespec.tv_sec);
    status.identity.modifiedNanoseconds = static_cast<int64_t>(info.st_mtimespec.tv_nsec);
#else
    status.identity.modifiedSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    status.identity.modifiedNanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
#endif
    status.regular = S_ISREG(info.st_mode);
    // Drops the file type and keeps the permission, set-user, set-group and sticky bits: 0100644
    // becomes 0644.
    status.mode = static_cast<unsigned>(info.st_mode) & 07777u;
    status.owner = static_cast<uint32_t>(info.st_uid);
    status.group = static_cast<uint32_t>(info.st_gid);
    status.links = static_cast<uint64_t>(info.st_nlink);
    status.blockSize = static_cast<int64_t>(info.st_blksize);
}

} // namespace

int OpenFile(const std::filesystem::path& path, OpenFor purpose, int& fd) {
    // Keeps the descriptor from leaking into programs that this process executes.
    int flags = O_CLOEXEC;
    switch (purpose) {
    case OpenFor::Reading:
        flags |= O_RDONLY;
        break;
    case OpenFor::ReadingNeverWaiting:
        flags |= O_RDONLY | O_NONBLOCK;
        break;
    case OpenFor::ReadingFoundFile:
        // O_NOFOLLOW fails the open when the last part of the path is a symbolic link; O_NONBLOCK
        // lets a FIFO without a writer open at once.
        flags |= O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
        break;
    case OpenFor::ReadingAndWriting:
        flags |= O_RDWR;
        break;
    case OpenFor::ReadingAndWritingOrCreating:
        flags |= O_RDWR | O_CREAT;
        break;
    case OpenFor::Folder:
        flags |= O_RDONLY | O_DIRECTORY;
        break;
    }
    // The 0666 counts only where O_CREAT makes a new file, and the umask narrows it then.
    fd = ::open(path.c_str(), flags, 0666);
    return fd < 0 ? lastError() : 0;
}

int CreateFileExclusive(const std::filesystem::path& path, unsigned mode, int& fd) {
    // The file starts with 0600, so that other users cannot open it before fchmod has set the bits
    // asked for.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return lastError();
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        // Saved first, since close and unlink may set errno too. The new file is removed so that
        // another attempt does not meet EEXIST.
        const int error = lastError();
        ::close(fd);
        ::unlink(path.c_str());
        fd = -1;
        return error;
    }
    return 0;
}

void CloseFile(int fd) {
    if (fd >= 0)
        ::close(fd);
}

int StatusOfDescriptor(int fd, FileStatus& status) {
    struct stat info {};
    if (fd < 0)
        return EBADF;
    if (::fstat(fd, &info) != 0)
        return lastError();
    FromStat(info, status);
    return 0;
}

int StatusAtPath(const std::filesystem::path& path, FileStatus& status, bool followLinks) {
    struct stat info {};
    if ((followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0)
        return lastError();
    FromStat(info, status);
    return 0;
}

int ReadAt(int fd, int64_t offset, void* out, size_t count, size_t& got) {
    got = 0;
    for (;;) {
        // Only an interrupted read is repeated. A short read is returned as it is, so fewer bytes
        // than asked for do not by themselves mean the end of the file.
        const ssize_t read = ::pread(fd, out, count, static_cast<off_t>(offset));
        if (read >= 0) {
            got = static_cast<size_t>(read);
            return 0;
        }
        if (errno != EINTR)
            return lastError();
    }
}

int WriteAt(int fd, int64_t offset, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // The kernel may take only part of the bytes: if 4 of 10 go in at offset 100, the next
        // round writes 6 at 104.
        const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as a failure, as repeating it could loop forever.
        if (put <= 0)
            return put < 0 ? lastError() : EIO;
        done += static_cast<size_t>(put);
    }
    return 0;
}

int FlushFile(int fd) {
#ifdef F_FULLFSYNC
    // fsync on macOS leaves the data in the drive's cache; this asks the drive too.
    if (::fcntl(fd, F_FULLFSYNC) == 0)
        return 0;
#endif
    return ::fsync(fd) == 0 ? 0 : lastError();
}

int FlushFileData(int fd) {
#if defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
    return ::fdatasync(fd) == 0 ? 0 : lastError();
#else
    return FlushFile(fd);
#endif
}

int RemoveName(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : lastError();
}

bool TryLockExclusive(int fd) {
    // The lock belongs to the open file, not to the process. Failures other than an interruption
    // give false as well, not just a lock held elsewhere.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

void TakeOwnerOf(int fd, const FileStatus& status) {
    // A file with the process's own owner and group returns here, before its mode is touched.
    if (status.owner == static_cast<uint32_t>(::geteuid()) &&
        status.group == static_cast<uint32_t>(::getegid()))
        return;
    // An ordinary process may not give a file away but may choose among its own groups, so the
    // group is then tried alone; an owner of -1 means unchanged.
    if (::fchown(fd, static_cast<uid_t>(status.owner), static_cast<gid_t>(status.group)) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(status.group));
    (void)::fchmod(fd, static_cast<mode_t>(status.mode));
}

unsigned NewFileMode() {
    // The umask can only be read by setting it; it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 this gives 0644.
    return 0666u & ~static_cast<unsigned>(mask);
}

size_t DescriptorLimit() {
    rlimit limit{};
    return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? static_cast<size_t>(limit.rlim_cur) : 1024;
}

std::filesystem::path RunningProgramPath() {
    std::error_code error;
#ifdef __APPLE__
    uint32_t length = 0;
    // Without room for the path this call only stores the size needed, which the buffer below is
    // made from.
    _NSGetExecutablePath(nullptr, &length);
    std::vector<char> buffer(length + 1, '\0');
    if (_NSGetExecutablePath(buffer.data(), &length) != 0)
        return {};
    std::filesystem::path program = std::filesystem::canonical(buffer.data(), error);
#else
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
#endif
    // The path may be only partly meaningful after an error, so an empty one is returned instead.
    return error ? std::filesystem::path() : program;
}

} // namespace dat
