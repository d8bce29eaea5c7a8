#include "OutputFiles.h"

#include "BackgroundFlush.h"
#include "DatError.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>

namespace dat {

namespace {

constexpr int MaxScratchAttempts = 100;
// A new file gets the permission bits any program's new file gets: 0666 less the umask.
// The umask can only be read by setting it; it is put back at once.
unsigned NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}
constexpr int64_t BackgroundFlushStep = int64_t{4} << 20;

std::string FailedBecause(const std::filesystem::path& target, const std::string& what, int error) {
    return target.filename().string() + ": " + what + " (" + std::strerror(error) + "); nothing was written";
}

} // namespace

OutputFileSet::~OutputFileSet() {
    if (committed_)
        return;
    undoMoves();
    for (const Pending& file : pending_)
        if (!file.moved)
            ops_.remove(file.scratch);
}

void OutputFileSet::add(const std::filesystem::path& target,
                        const std::function<void(ScratchWriter&)>& write) {
    for (const KeptFile& kept : kept_)
        RefuseReplacingKeptFile(target, kept);
    // A file already there keeps its permission bits; a new one gets the usual ones.
    struct stat info {};
    const unsigned mode = ::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)
                              ? static_cast<unsigned>(info.st_mode) & 0777u
                              : NewFileMode();
    std::filesystem::path scratch;
    int fd = -1;
    int error = EEXIST;
    for (int attempt = 0; attempt < MaxScratchAttempts && error == EEXIST; ++attempt) {
        scratch = ScratchPathFor(target, attempt);
        error = ops_.createExclusive(scratch, mode, fd);
    }
    if (error)
        throw DatError(FailedBecause(target, "the file cannot be created", error));
    pending_.push_back({scratch, target, false, false, {}});
    struct Descriptor {
        FileOps& ops;
        int fd;
        ~Descriptor() { ops.close(fd); }
    } descriptor{ops_, fd};
    ScratchWriter writer(ops_, fd, scratch, target.filename().string(), "; nothing was written");
    // Large files reach the disk while they are written, so the last flush has little to do.
    BackgroundFlush flusher(fd, BackgroundFlushStep);
    writer.flushWhileWriting(&flusher);
    write(writer);
    if (int flushError = flusher.finish())
        throw DatError(FailedBecause(target, "the file could not be flushed to disk", flushError));
    if (int flushError = ops_.flush(fd))
        throw DatError(FailedBecause(target, "the file could not be flushed to disk", flushError));
}

void OutputFileSet::add(const std::filesystem::path& target, std::string_view bytes) {
    add(target, [&](ScratchWriter& out) { out.write(0, bytes); });
}

void OutputFileSet::commit() {
    // Every target is checked before the first one moves: a folder in the way fails the set.
    for (const Pending& file : pending_) {
        std::error_code error;
        if (std::filesystem::is_directory(std::filesystem::symlink_status(file.target, error)))
            throw DatError(file.target.filename().string() +
                           ": a folder of that name is in the way; nothing was written");
        for (const KeptFile& kept : kept_) // a link made since add()
            RefuseReplacingKeptFile(file.target, kept);
    }
    std::set<std::filesystem::path> folders;
    for (Pending& file : pending_) {
        if (int error = moveIntoPlace(file)) {
            undoMoves();
            throw DatError(FailedBecause(file.target, "the file could not take its name", error));
        }
        folders.insert(file.target.parent_path().empty() ? "." : file.target.parent_path());
    }
    for (const std::filesystem::path& folder : folders) {
        if (int error = ops_.flushFolder(folder)) {
            undoMoves();
            throw DatError(
                FailedBecause(pending_.front().target, "the folder could not be flushed to disk", error));
        }
    }
    committed_ = true;
    for (const Pending& file : pending_) {
        if (file.replaced)
            ops_.remove(file.scratch); // the old file, now under our scratch name
        if (!file.setAside.empty())
            ops_.remove(file.setAside);
    }
}

int OutputFileSet::moveIntoPlace(Pending& file) {
    std::error_code statError;
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(file.target, statError));
    if (!exists) {
        const int error = ops_.rename(file.scratch, file.target);
        file.moved = error == 0;
        return error;
    }
    // Swapping keeps the replaced file at the scratch name, from where it can come back.
    int error = ops_.exchange(file.scratch, file.target);
    if (error == 0) {
        file.moved = file.replaced = true;
        return 0;
    }
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
        return error;
    // No swap here: the old file first moves to a name this set made for it.
    std::filesystem::path aside;
    int fd = -1;
    error = EEXIST;
    for (int attempt = MaxScratchAttempts; attempt < 2 * MaxScratchAttempts && error == EEXIST; ++attempt) {
        aside = ScratchPathFor(file.target, attempt);
        error = ops_.createExclusive(aside, NewFileMode(), fd);
    }
    if (error)
        return error;
    ops_.close(fd);
    if ((error = ops_.rename(file.target, aside))) {
        ops_.remove(aside);
        return error;
    }
    file.setAside = aside;
    if ((error = ops_.rename(file.scratch, file.target))) {
        if (ops_.rename(aside, file.target) == 0)
            file.setAside.clear();
        return error;
    }
    file.moved = true;
    return 0;
}

void OutputFileSet::undoMoves() {
    for (auto file = pending_.rbegin(); file != pending_.rend(); ++file) {
        if (!file->moved)
            continue;
        // A swapped or set-aside file goes back; a new file (none was there) is taken away.
        bool undone = false;
        if (file->replaced)
            undone = ops_.exchange(file->scratch, file->target) == 0;
        else if (ops_.rename(file->target, file->scratch) == 0)
            undone = file->setAside.empty() || ops_.rename(file->setAside, file->target) == 0;
        if (undone) {
            file->moved = file->replaced = false;
            file->setAside.clear();
        }
    }
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, FileOps& ops) {
    OutputFileSet files(ops);
    files.add(target, bytes);
    files.commit();
}

} // namespace dat
