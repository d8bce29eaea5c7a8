/*
 * Writes output files in two steps: add() puts the full bytes into a scratch file in the target's
 * own folder and flushes it, and commit() renames each scratch file over its target. The pending_
 * list ties the steps together: a file is listed before its first byte is written and dropped once
 * its rename has succeeded, so the destructor unlinks just what was never moved.
 */
#include "OutputFiles.h"

#include "host/DatError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dat::cli {

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

// Creates a new scratch file beside target (".NAME.tmp-PID-N"), for writing.
int CreateScratch(const std::filesystem::path& target, std::filesystem::path& scratch) {
    // Never reset, so each attempt in this process gets a fresh name: for out/a.png in process 42
    // the first is out/.a.png.tmp-42-1.
    static int counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        scratch = target.parent_path() / ("." + target.filename().string() + ".tmp-" +
                                          std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // O_EXCL makes the open fail with EEXIST on a name already taken, instead of overwriting
        // that file. Any other error is returned at once, with errno left for the caller's
        // message.
        int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

PendingFiles::~PendingFiles() {
    for (const Pending& file : pending_)
        ::unlink(file.scratch.c_str());
}

void PendingFiles::add(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path scratch;
    int fd = CreateScratch(path, scratch);
    if (fd < 0)
        throw DatError(path.string() + ": cannot be written (" + Reason(errno) + ")");
    pending_.push_back({scratch, path});
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // A write that returns 0 sets no errno, so EIO stands in. The code is saved before
            // close(), which may change errno.
            int error = count < 0 ? errno : EIO;
            ::close(fd);
            throw DatError(path.string() + ": cannot be written (" + Reason(error) + ")");
        }
        written += static_cast<size_t>(count);
    }
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        throw DatError(path.string() + ": cannot be written (" + Reason(error) + ")");
    }
    if (::close(fd) != 0)
        throw DatError(path.string() + ": cannot be written (" + Reason(errno) + ")");
}

void PendingFiles::commit() {
    while (!pending_.empty()) {
        const Pending& file = pending_.front();
        if (::rename(file.scratch.c_str(), file.target.c_str()) != 0)
            throw DatError(file.target.string() + ": cannot be written (" + Reason(errno) + ")");
        pending_.erase(pending_.begin());
    }
}

} // namespace dat::cli
