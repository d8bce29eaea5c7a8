#include "OutputFiles.h"

#include "ArchiveLock.h"
#include "BackgroundFlush.h"
#include "DatError.h"
#include "Folders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace dat {

namespace {

constexpr int MaxScratchAttempts = 100;
constexpr int64_t BackgroundFlushStep = int64_t{4} << 20;
constexpr size_t MinimumKeptOpen = 16;
constexpr size_t MaximumKeptOpen = 1 << 16;
// A set of this many files looks at its folders again at the commit rather than at each
// target; a listing of more names than this is not kept (the system is asked instead).
constexpr size_t FilesWorthAListing = 64;
constexpr size_t MaxListedNames = size_t{1} << 20;

std::filesystem::path FolderPathOf(const std::filesystem::path& target) {
    return target.parent_path().empty() ? "." : target.parent_path();
}

std::string FailedBecause(const std::filesystem::path& target, const std::string& what, int error) {
    return target.filename().string() + ": " + what + " (" + std::strerror(error) + "); nothing was written";
}

} // namespace

OutputFileSet::OutputFileSet(FileOps& ops) : ops_(ops), newFileMode_(NewFileMode()) {
    // Half the descriptors the process may open: a set of thousands of files keeps the
    // first ones locked and closes the rest once written (a writer of the same name could
    // then take one for a leftover, which fails the set whole, never mixes it).
    openAtMost_ = std::clamp<size_t>(DescriptorLimit() / 2, MinimumKeptOpen, MaximumKeptOpen);
}

OutputFileSet::~OutputFileSet() {
    if (!committed_) {
        undoMoves();
        for (const Pending& file : pending_)
            if (!file.moved && !file.scratch.empty())
                ops_.remove(file.scratch); // an unnamed one goes when closed
    }
    closeFiles();
    for (auto& [path, folder] : folders_)
        CloseFile(folder.fd);
}

bool OutputFileSet::holds(const std::filesystem::path& target) const {
    return targets_.count(target) > 0;
}

bool OutputFileSet::fileWillBeAt(const std::filesystem::path& target) {
    if (holds(target))
        return true;
    const std::optional<Found> found = folderOf(target).listing.find(target);
    if (found && *found != Found::Unsure)
        return *found == Found::File;
    return FileExists(target);
}

std::optional<OutputFileSet::Found> OutputFileSet::Listing::find(const std::filesystem::path& target) const {
    if (!complete)
        return std::nullopt;
    const auto at = names.find(target.filename().string());
    return at == names.end() ? Found::Nothing : at->second;
}

OutputFileSet::Listing
OutputFileSet::listFolder(const std::filesystem::path& path,
                          std::map<std::string, std::vector<std::filesystem::path>>* leftovers) {
    Listing listing;
    std::error_code error;
    std::filesystem::directory_iterator item(path, error);
    for (const std::filesystem::directory_iterator end; !error && item != end; item.increment(error)) {
        std::string name = item->path().filename().string();
        if (leftovers)
            if (std::string targetName = ScratchTargetName(name); !targetName.empty())
                (*leftovers)[targetName].push_back(item->path());
        if (listing.names.size() >= MaxListedNames)
            continue;
        // The kinds come with the names on most file systems; only a link is looked up.
        std::error_code unread;
        Found found = Found::Other;
        if (item->is_symlink(unread) || unread)
            found = Found::Unsure;
        else if (item->is_regular_file(unread))
            found = Found::File;
        else if (item->is_directory(unread))
            found = Found::Folder;
        listing.names.emplace(std::move(name), unread ? Found::Unsure : found);
    }
    listing.complete = !error && listing.names.size() < MaxListedNames;
    if (!listing.complete)
        listing.names = {};
    return listing;
}

OutputFileSet::Folder& OutputFileSet::folderOf(const std::filesystem::path& target) {
    const std::filesystem::path path = FolderPathOf(target);
    auto [at, fresh] = folders_.try_emplace(path);
    Folder& folder = at->second;
    if (!fresh)
        return folder;
    // Opened before anything is written into it: the flush of its file system then
    // reports every write error that happens from here on.
    FileStatus info;
    if (OpenFile(path, OpenFor::Folder, folder.fd) == 0 && StatusOfDescriptor(folder.fd, info) == 0)
        folder.device = info.identity.device;
    // One look at the folder finds what is there and the scratch files of every target.
    folder.listing = listFolder(path, &folder.leftovers);
    return folder;
}

int OutputFileSet::createScratch(Folder& folder, const std::filesystem::path& target, unsigned mode,
                                 Pending& file) {
    if (folder.unnamedFiles) {
        const int error = ops_.createUnnamed(FolderPathOf(target), mode, file.fd);
        if (error == 0) {
            if (folder.namingTried)
                return 0;
            // The first unnamed file of a folder is named at once: a system that cannot
            // name such a file is found out before anything depends on it.
            folder.namingTried = true;
            if (nameScratch(file) == 0) {
                TryLockExclusive(file.fd);
                return 0;
            }
            ops_.close(file.fd);
            file.fd = -1;
            folder.unnamedFiles = false;
        } else if (error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL || error == ENOSYS) {
            folder.unnamedFiles = false;
        }
        // Any other failure a named file meets too, and reports.
    }
    int error = EEXIST;
    for (int attempt = 0; attempt < MaxScratchAttempts && error == EEXIST; ++attempt) {
        file.scratch = ScratchPathFor(target, attempt);
        error = ops_.createExclusive(file.scratch, mode, file.fd);
    }
    if (error) {
        file.scratch.clear();
        file.fd = -1;
        return error;
    }
    TryLockExclusive(file.fd);
    return 0;
}

int OutputFileSet::nameScratch(Pending& file) {
    int error = EEXIST;
    for (int attempt = 0; attempt < MaxScratchAttempts && error == EEXIST; ++attempt) {
        std::filesystem::path scratch = ScratchPathFor(file.target, attempt);
        error = ops_.linkUnnamed(file.fd, scratch);
        if (error == 0)
            file.scratch = std::move(scratch);
    }
    return error;
}

void OutputFileSet::add(const std::filesystem::path& target,
                        const std::function<void(ScratchWriter&)>& write) {
    // A name the folder did not hold is neither the kept file nor one with bits to keep;
    // one made since is looked at again by commit().
    Folder& folder = folderOf(target);
    const std::optional<Found> found = folder.listing.find(target);
    const bool mayBeThere = !found || *found != Found::Nothing;
    if (mayBeThere)
        for (const KeptFile& kept : kept_)
            RefuseReplacingKeptFile(target, kept);
    // A file already there keeps its permission bits; a new one gets the usual ones.
    FileStatus info;
    const unsigned mode =
        mayBeThere && StatusAtPath(target, info) == 0 && info.regular ? info.mode & 0777u : newFileMode_;
    // The first file a set writes into a folder clears what killed writers left there, of
    // every target: a killed export of other pictures or another format leaves its scratch
    // files beside the ones this set makes. Only files of the scratch pattern that no live
    // writer holds go, and never an archive the set is drawn from that bears such a name.
    for (const auto& [targetName, scratchFiles] : folder.leftovers)
        for (const std::filesystem::path& scratch : scratchFiles)
            if (std::none_of(kept_.begin(), kept_.end(),
                             [&](const KeptFile& kept) { return IsKeptFile(scratch, kept); }))
                RemoveScratchFileIfStale(scratch);
    folder.leftovers.clear();
    Pending file;
    file.target = target;
    file.afterAnother = holds(target);
    if (int error = createScratch(folder, target, mode, file))
        throw DatError(FailedBecause(target, "the file cannot be created", error));
    const int fd = file.fd;
    pending_.push_back(std::move(file));
    targets_.insert(target);
    ++open_;
    // An unnamed file's failures name the scratch file it would have been.
    const std::filesystem::path& scratch = pending_.back().scratch;
    ScratchWriter writer(ops_, fd, scratch.empty() ? ScratchPathFor(target, 0) : scratch,
                         target.filename().string(), "; nothing was written");
    // Large files reach the disk while they are written, so the last flush has little to do.
    BackgroundFlush flusher(fd, BackgroundFlushStep);
    writer.flushWhileWriting(&flusher);
    write(writer);
    if (int flushError = flusher.finish())
        throw DatError(FailedBecause(target, "the file could not be flushed to disk", flushError));
    if (open_ > openAtMost_) {
        Pending& last = pending_.back();
        if (last.scratch.empty()) // closed, it needs a name to be found again
            if (int error = nameScratch(last))
                throw DatError(FailedBecause(target, "the file cannot be created", error));
        ops_.close(fd);
        last.fd = -1;
        --open_;
    }
}

void OutputFileSet::add(const std::filesystem::path& target, std::string_view bytes) {
    add(target, [&](ScratchWriter& out) { out.write(0, bytes); });
}

int OutputFileSet::flushFiles() {
    if (pending_.size() == 1 && pending_.front().fd >= 0)
        return ops_.flush(pending_.front().fd);
    std::set<uint64_t> flushed;
    bool eachFile = false;
    for (const auto& [path, folder] : folders_) {
        if (folder.fd < 0) {
            eachFile = true;
            break;
        }
        if (!flushed.insert(folder.device).second)
            continue;
        const int error = ops_.flushFileSystem(folder.fd);
        if (error == ENOSYS || error == ENOTSUP) {
            eachFile = true;
            break;
        }
        if (error)
            return error;
    }
    if (!eachFile)
        return 0;
    // Without a flush of the whole file system, every file is flushed on its own.
    for (const Pending& file : pending_) {
        int fd = file.fd;
        int error = fd >= 0 ? 0 : OpenFile(file.scratch, OpenFor::Reading, fd);
        if (error == 0)
            error = ops_.flush(fd);
        if (fd >= 0 && fd != file.fd)
            CloseFile(fd);
        if (error)
            return error;
    }
    return 0;
}

void OutputFileSet::commit() {
    // Every target is checked before the first one moves: a folder in the way fails the set.
    // A set of many files looks at each folder once more instead of at each target.
    std::map<std::filesystem::path, Listing> now;
    if (pending_.size() >= FilesWorthAListing)
        for (const auto& [path, folder] : folders_)
            now.emplace(path, listFolder(path, nullptr));
    for (Pending& file : pending_) {
        if (file.afterAnother) {
            file.targetExists = true; // the earlier file's, by then
            continue;
        }
        if (const auto listing = now.find(FolderPathOf(file.target)); listing != now.end()) {
            if (listing->second.find(file.target) == Found::Nothing) {
                file.targetExists = false;
                continue;
            }
        }
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(file.target, error);
        if (std::filesystem::is_directory(status))
            throw DatError(file.target.filename().string() +
                           ": a folder of that name is in the way; nothing was written");
        for (const KeptFile& kept : kept_) // a link made since add()
            RefuseReplacingKeptFile(file.target, kept);
        file.targetExists = std::filesystem::exists(status);
    }
    if (pending_.empty()) {
        committed_ = true;
        return;
    }
    if (int error = flushFiles()) {
        if (pending_.size() == 1)
            throw DatError(
                FailedBecause(pending_.front().target, "the file could not be flushed to disk", error));
        const std::filesystem::path& folder = pending_.front().target.parent_path();
        throw DatError((folder.empty() ? std::string(".") : folder.string()) + ": the " +
                       std::to_string(pending_.size()) + " new files could not be flushed to disk (" +
                       std::strerror(error) + "); nothing was written");
    }
    std::set<std::filesystem::path> folders;
    for (Pending& file : pending_) {
        if (int error = moveIntoPlace(file)) {
            undoMoves();
            throw DatError(FailedBecause(file.target, "the file could not take its name", error));
        }
        folders.insert(FolderPathOf(file.target));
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
    closeFiles();
}

void OutputFileSet::closeFiles() {
    for (Pending& file : pending_) {
        if (file.fd >= 0)
            ops_.close(file.fd);
        file.fd = -1;
    }
    open_ = 0;
}

int OutputFileSet::moveIntoPlace(Pending& file) {
    if (file.scratch.empty()) {
        if (!file.targetExists) {
            const int error = ops_.linkUnnamed(file.fd, file.target);
            file.moved = file.linked = error == 0;
            return error;
        }
        if (int error = nameScratch(file)) // to swap names with the file there
            return error;
    }
    if (!file.targetExists) {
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
        error = ops_.createExclusive(aside, newFileMode_, fd);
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
        if (file->linked)
            undone = ops_.removeFile(file->target) == 0;
        else if (file->replaced)
            undone = ops_.exchange(file->scratch, file->target) == 0;
        else if (ops_.rename(file->target, file->scratch) == 0)
            undone = file->setAside.empty() || ops_.rename(file->setAside, file->target) == 0;
        if (undone) {
            file->moved = file->replaced = file->linked = false;
            file->setAside.clear();
        }
    }
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, FileOps& ops) {
    OutputFileSet files(ops);
    files.add(target, bytes);
    files.commit();
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, const KeptFile& kept) {
    OutputFileSet files;
    files.keep(kept);
    files.add(target, bytes);
    files.commit();
}

} // namespace dat
