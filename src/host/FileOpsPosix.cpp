#include "FileOps.h"

#include "BackgroundFlush.h"
#include "SystemFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#ifdef DAT_HAVE_RENAMEAT2
#include <sys/syscall.h>
#endif
#ifdef DAT_HAVE_FICLONERANGE
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace dat {

namespace {

int lastError() {
    return errno != 0 ? errno : EIO;
}

} // namespace

int FileOps::createUnnamed(const std::filesystem::path& folder, unsigned mode, int& fd) {
#ifdef DAT_HAVE_O_TMPFILE
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A kernel older than O_TMPFILE takes it for a folder opened for writing.
        const int error = errno == EISDIR ? EOPNOTSUPP : lastError();
        fd = -1;
        return error;
    }
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        const int error = lastError();
        ::close(fd);
        fd = -1;
        return error;
    }
    return 0;
#else
    (void)folder;
    (void)mode;
    fd = -1;
    return EOPNOTSUPP;
#endif
}

int FileOps::linkUnnamed(int fd, const std::filesystem::path& path) {
#ifdef DAT_HAVE_O_TMPFILE
    // Through /proc as any process may; where /proc is missing, by the descriptor itself,
    // which the system allows only some processes.
    const std::string byNumber = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, byNumber.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return lastError();
    return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0 ? 0 : lastError();
#else
    (void)fd;
    (void)path;
    return EOPNOTSUPP;
#endif
}

int FileOps::copyRange(int fromFd, int64_t fromOffset, int toFd, int64_t toOffset, int64_t count) {
#ifdef DAT_HAVE_POSIX_FADVISE
    ::posix_fadvise(fromFd, static_cast<off_t>(fromOffset), static_cast<off_t>(count), POSIX_FADV_SEQUENTIAL);
#endif
#ifndef DAT_HAVE_COPY_FILE_RANGE
    return CopyByReading(fromFd, fromOffset, toFd, toOffset, count);
#else
    // Copied in stretches that are flushed to disk on another thread while the rest is
    // copied, so the flush that follows has little left to wait for.
    constexpr int64_t Stretch = int64_t{8} << 20;
    BackgroundFlush flusher(toFd, Stretch);
    while (count > 0) {
        off_t from = static_cast<off_t>(fromOffset);
        off_t to = static_cast<off_t>(toOffset);
        ssize_t copied =
            ::copy_file_range(fromFd, &from, toFd, &to, static_cast<size_t>(std::min(count, Stretch)), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                           errno == EBADF || errno == ETXTBSY))
            return CopyByReading(fromFd, fromOffset, toFd, toOffset, count);
        if (copied < 0)
            return lastError();
        if (copied == 0)
            return EIO; // the source ended before the stretch did
        flusher.wrote(copied);
#ifdef DAT_HAVE_POSIX_FADVISE
        // The old file's cached pages are let go as they are copied, while the disk
        // writes, rather than all at once when the replaced file is freed.
        ::posix_fadvise(fromFd, static_cast<off_t>(fromOffset), static_cast<off_t>(copied),
                        POSIX_FADV_DONTNEED);
#endif
        fromOffset += copied;
        toOffset += copied;
        count -= copied;
    }
    return flusher.finish();
#endif
}

int FileOps::cloneRange(int fromFd, int64_t fromOffset, int toFd, int64_t toOffset, int64_t count) {
#ifdef DAT_HAVE_FICLONERANGE
    file_clone_range range{};
    range.src_fd = fromFd;
    range.src_offset = static_cast<uint64_t>(fromOffset);
    range.src_length = static_cast<uint64_t>(count);
    range.dest_offset = static_cast<uint64_t>(toOffset);
    while (::ioctl(toFd, FICLONERANGE, &range) != 0) {
        if (errno != EINTR)
            return lastError();
    }
    return 0;
#else
    (void)fromFd;
    (void)fromOffset;
    (void)toFd;
    (void)toOffset;
    (void)count;
    return EOPNOTSUPP;
#endif
}

int FileOps::flushFileSystem(int fd) {
#ifdef DAT_HAVE_SYNCFS
    return ::syncfs(fd) == 0 ? 0 : lastError();
#else
    (void)fd;
    return ENOSYS;
#endif
}

int FileOps::exchange(const std::filesystem::path& first, const std::filesystem::path& second) {
#ifdef DAT_HAVE_RENAMEAT2
    constexpr unsigned RenameExchange = 1u << 1; // RENAME_EXCHANGE, whose header varies by C library
    if (::syscall(SYS_renameat2, AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RenameExchange) == 0)
        return 0;
    return lastError();
#else
    (void)first;
    (void)second;
    return ENOSYS;
#endif
}

int FileOps::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : lastError();
}

int FileOps::flushFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    int error = ::fsync(fd) == 0 ? 0 : lastError();
    ::close(fd);
    return error;
}

bool SystemCanExchangeNames() {
#ifdef DAT_HAVE_RENAMEAT2
    return true;
#else
    return false;
#endif
}

} // namespace dat
