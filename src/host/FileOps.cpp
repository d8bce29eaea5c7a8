/*
 * Forwards basic file operations to the system functions and decides which FileOps object the rest
 * of the program gets. One atomic pointer holds the replacement, if there is one; FileOpsInPlace
 * sets and restores it, and RealFileOps reads it on each call.
 */
#include "FileOps.h"

#include "SystemFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

namespace dat {

namespace {

FileOps& SystemFileOps() {
    static FileOps ops;
    return ops;
}

// Null means that no replacement is set and the system's operations apply.
std::atomic<FileOps*> opsInPlace{nullptr};

} // namespace

// count must not be negative, as it sizes the buffer. On an error, the blocks already copied stay
// in the target.
int CopyByReading(int fromFd, int64_t fromOffset, int toFd, int64_t toOffset, int64_t count) {
    constexpr int64_t BufferSize = int64_t{1} << 20;
    std::vector<char> buffer(static_cast<size_t>(std::min(count, BufferSize)));
    while (count > 0) {
        const size_t want =
            static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(buffer.size())));
        size_t got = 0;
        if (int error = ReadAt(fromFd, fromOffset, buffer.data(), want, got))
            return error;
        if (got == 0)
            return EIO; // the source ended before the stretch did
        // Writes and advances by what was read, not by what was asked for, so short reads leave no
        // gaps.
        if (int error = WriteAt(toFd, toOffset, {buffer.data(), got}))
            return error;
        fromOffset += static_cast<int64_t>(got);
        toOffset += static_cast<int64_t>(got);
        count -= static_cast<int64_t>(got);
    }
    return 0;
}

int FileOps::readAt(int fd, int64_t offset, std::span<uint8_t> out, size_t& got) {
    return ReadAt(fd, offset, out.data(), out.size(), got);
}

int FileOps::createExclusive(const std::filesystem::path& path, unsigned mode, int& fd) {
    return CreateFileExclusive(path, mode, fd);
}

int FileOps::writeAt(int fd, int64_t offset, std::string_view bytes) {
    return WriteAt(fd, offset, bytes);
}

int FileOps::flush(int fd) {
    return FlushFile(fd);
}

int FileOps::removeFile(const std::filesystem::path& path) {
    return RemoveName(path);
}

void FileOps::close(int fd) {
    CloseFile(fd);
}

void FileOps::remove(const std::filesystem::path& path) {
    RemoveName(path);
}

FileOps& RealFileOps() {
    FileOps* ops = opsInPlace.load(std::memory_order_acquire);
    return ops ? *ops : SystemFileOps();
}

// Nested replacements must end in reverse order, because each puts back the pointer it found.
FileOpsInPlace::FileOpsInPlace(FileOps& ops) : previous_(opsInPlace.exchange(&ops)) {}

FileOpsInPlace::~FileOpsInPlace() {
    opsInPlace.store(previous_);
}

} // namespace dat
