#include "AtomicReplace.h"

#include "BackgroundFlush.h"
#include "DatError.h"
#include "RollbackJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

namespace dat {

namespace {

constexpr int MaxScratchAttempts = 100;

std::string because(int error) {
    return std::string(" (") + std::strerror(error) + ")";
}

const std::string LeftAsItWas = "; the archive was left as it was";

// Removes the scratch file unless the save got as far as handing it over.
class ScratchGuard {
public:
    ScratchGuard(FileOps& ops, std::filesystem::path path) : ops_(ops), path_(std::move(path)) {}
    ~ScratchGuard() {
        if (fd_ >= 0)
            ops_.close(fd_);
        if (armed_)
            ops_.remove(path_);
    }
    ScratchGuard(const ScratchGuard&) = delete;
    ScratchGuard& operator=(const ScratchGuard&) = delete;

    void setDescriptor(int fd) { fd_ = fd; }
    int takeDescriptor() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void release() { armed_ = false; }

private:
    FileOps& ops_;
    std::filesystem::path path_;
    int fd_ = -1;
    bool armed_ = true;
};

} // namespace

void ScratchWriter::write(int64_t offset, std::string_view bytes) {
    if (int error = ops_.writeAt(fd_, offset, bytes))
        throw DatError(targetName_ + ": the new file " + path_.filename().string() + " could not be written" +
                       because(error) + afterFailure_);
    if (flusher_)
        flusher_->wrote(static_cast<int64_t>(bytes.size()));
}

void ScratchWriter::copyFrom(int sourceFd, int64_t sourceOffset, int64_t offset, int64_t count) {
    if (count <= 0)
        return;
    auto copy = [&](int64_t from, int64_t to, int64_t length) {
        if (length <= 0)
            return;
        if (int error = ops_.copyRange(sourceFd, from, fd_, to, length))
            // Reading the old file or writing the new one: the copy cannot tell which failed.
            throw DatError(targetName_ + ": its bytes could not be copied into the new file " +
                           path_.filename().string() + because(error) + afterFailure_);
    };
    if (blockSize_ == 0) {
        FileStatus status;
        const bool usable = StatusOfDescriptor(fd_, status) == 0 && status.blockSize >= 512 &&
                            (status.blockSize & (status.blockSize - 1)) == 0;
        blockSize_ = usable ? status.blockSize : 4096;
    }
    // Blocks are shared only where both files have them at the same place within a block.
    int64_t head = count;
    int64_t shared = 0;
    if (mayClone_ && sourceOffset % blockSize_ == offset % blockSize_) {
        head = std::min(count, (blockSize_ - offset % blockSize_) % blockSize_);
        shared = (count - head) / blockSize_ * blockSize_;
        if (shared == 0)
            head = count;
    }
    copy(sourceOffset, offset, head);
    if (shared > 0 && ops_.cloneRange(sourceFd, sourceOffset + head, fd_, offset + head, shared) != 0) {
        mayClone_ = false; // not on this file system: copied, as before
        copy(sourceOffset + head, offset + head, shared);
    }
    copy(sourceOffset + head + shared, offset + head + shared, count - head - shared);
}

namespace {

constexpr std::string_view ScratchMark = ".saving-";
constexpr std::string_view ScratchEnding = ".out";

} // namespace

std::string ScratchTargetName(const std::string& name) {
    if (name.size() <= ScratchEnding.size() ||
        name.compare(name.size() - ScratchEnding.size(), ScratchEnding.size(), ScratchEnding) != 0)
        return {};
    const std::string rest = name.substr(0, name.size() - ScratchEnding.size());
    const size_t mark = rest.rfind(ScratchMark);
    if (mark == std::string::npos || mark == 0)
        return {};
    const std::string number = rest.substr(mark + ScratchMark.size());
    if (number.empty() || number.size() > 3 || number.find_first_not_of("0123456789") != std::string::npos)
        return {};
    return rest.substr(0, mark);
}

std::filesystem::path ScratchPathFor(const std::filesystem::path& target, int attempt) {
    // Only ASCII is appended: the name itself never passes through a narrow string, which
    // on Windows would not come back as it was.
    std::filesystem::path scratch = target;
    scratch += std::string(ScratchMark) + std::to_string(attempt) + std::string(ScratchEnding);
    return scratch;
}

void RemoveStaleScratchFiles(const std::filesystem::path& target) {
    std::error_code error;
    const std::string targetName = target.filename().string();
    for (int attempt = 0; attempt < MaxScratchAttempts; ++attempt) {
        const std::filesystem::path scratch = ScratchPathFor(target, attempt);
        if (ScratchTargetName(scratch.filename().string()) == targetName)
            RemoveScratchFileIfStale(scratch);
    }
}

bool RemoveScratchFileIfStale(const std::filesystem::path& scratch) {
    int fd = -1;
    if (OpenFile(scratch, OpenFor::ReadingFoundFile, fd) != 0)
        return false;
    FileStatus info;
    FileStatus atPath;
    // Only the ordinary file that is still at the name, and that no live writer holds.
    const bool stale = StatusOfDescriptor(fd, info) == 0 && info.regular && TryLockExclusive(fd) &&
                       StatusAtPath(scratch, atPath, false) == 0 && atPath.identity.sameFile(info.identity);
    const bool removed = stale && RemoveName(scratch) == 0;
    CloseFile(fd);
    return removed;
}

void ReplaceFileAtomically(const std::filesystem::path& target,
                           const std::function<void(ScratchWriter&)>& writeContent,
                           const std::function<void(const std::filesystem::path& scratch)>& verify,
                           FileOps& ops, ArchiveWriteLock* lock) {
    const std::string name = target.filename().string();

    // A link is kept: the file it leads to is the one replaced.
    std::error_code resolveError;
    const std::filesystem::path resolved = std::filesystem::canonical(target, resolveError);
    FileStatus info;
    const int statusError = resolveError ? resolveError.value() : StatusAtPath(resolved, info);
    if (statusError)
        throw DatError(name + ": the archive file is no longer there" + because(statusError) +
                       "; nothing was written");
    if (!info.regular)
        throw DatError(name + ": is not an ordinary file; nothing was written");
    const std::filesystem::path folder = resolved.parent_path();
    const unsigned mode = info.mode;
    if (lock) {
        // A killed in-place writer's journal must not undo this rewrite later, nor be left
        // describing the file this one replaces.
        const JournalRecovery left = RecoverFromJournal(resolved, ops);
        if (!left.archiveMayBeWritten())
            throw DatError(left.message + "; nothing was written");
        RemoveStaleScratchFiles(resolved);
    }

    std::filesystem::path scratch;
    int fd = -1;
    int createError = EEXIST;
    for (int attempt = 0; attempt < MaxScratchAttempts && createError == EEXIST; ++attempt) {
        scratch = ScratchPathFor(resolved, attempt);
        createError = ops.createExclusive(scratch, mode, fd);
    }
    if (createError)
        throw DatError(name + ": the new file " + scratch.filename().string() +
                       " cannot be created beside the archive" + because(createError) + LeftAsItWas);

    ScratchGuard guard(ops, scratch);
    guard.setDescriptor(fd);
    // Locked from the start: a later writer must not take it for a killed writer's leftover,
    // and once it has the archive's name it is the archive that the lock guards.
    TryLockExclusive(fd);
    // The owner is kept where the process may set it (root, or a group it belongs to);
    // changing it clears set-user bits, so the mode is set again after.
    TakeOwnerOf(fd, info);
    ScratchWriter writer(ops, fd, scratch, name);
    writeContent(writer);
    // The read-back sees the bytes as the kernel holds them, which the flush leaves as they
    // are, so the two go side by side; the file takes the name only when both succeeded.
    int flushError = 0;
    std::exception_ptr verifyFailure;
    {
        std::thread flusher;
        try {
            flusher = std::thread([&] { flushError = ops.flush(fd); });
        } catch (const std::system_error&) {
            flushError = ops.flush(fd);
        }
        try {
            verify(scratch);
        } catch (...) {
            verifyFailure = std::current_exception();
        }
        if (flusher.joinable())
            flusher.join();
    }
    if (flushError)
        throw DatError(name + ": the new file " + scratch.filename().string() +
                       " could not be flushed to disk" + because(flushError) + LeftAsItWas);
    if (verifyFailure)
        std::rethrow_exception(verifyFailure);

    // Swapping the names keeps the old file until the folder is known to hold the new
    // one, so a failure up to then can still be undone. Where the file system cannot
    // swap, a plain rename replaces the file in one step.
    FileStatus replacement;
    const bool replacementKnown = StatusOfDescriptor(fd, replacement) == 0;
    bool swapped = true;
    int renameError = ops.exchange(scratch, resolved);
    if (renameError == EINVAL || renameError == ENOSYS || renameError == ENOTSUP) {
        swapped = false;
        renameError = ops.rename(scratch, resolved);
    }
    if (renameError)
        throw DatError(name + ": the new file could not take the archive's name" + because(renameError) +
                       LeftAsItWas);
    if (!swapped)
        guard.release(); // the scratch name is gone

    if (int error = ops.flushFolder(folder)) {
        if (swapped && ops.exchange(scratch, resolved) == 0)
            throw DatError(name + ": the folder could not be flushed to disk" + because(error) + LeftAsItWas);
        throw DatError(name + ": the archive was replaced, but its folder could not be flushed to disk" +
                       because(error));
    }
    // After the swap the scratch name holds the old file; the guard removes it.
    if (lock && replacementKnown)
        lock->adoptReplacement(guard.takeDescriptor(), replacement.identity);
}

} // namespace dat
