#pragma once

#include "host/ArchiveLock.h"
#include "host/FileOps.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace dat {

// Writes the content of a scratch file being assembled. Offsets are 0-based.
class ScratchWriter {
public:
    // afterFailure ends a failure's message: what became of the target.
    ScratchWriter(FileOps& ops, int fd, std::filesystem::path path, std::string targetName,
                  std::string afterFailure = "; the archive was left as it was")
        : ops_(ops), fd_(fd), path_(std::move(path)), targetName_(std::move(targetName)),
          afterFailure_(std::move(afterFailure)) {}

    void write(int64_t offset, std::string_view bytes);
    // Each write is reported to flusher, which makes the data durable on a thread of its own
    // while the rest is written.
    void flushWhileWriting(class BackgroundFlush* flusher) { flusher_ = flusher; }
    // Copies count bytes of the open file sourceFd, from sourceOffset, to offset. Where the
    // two offsets agree within a block of the file system, the whole blocks between are
    // shared with the source (cloned) on file systems that can, and only the edges copied.
    void copyFrom(int sourceFd, int64_t sourceOffset, int64_t offset, int64_t count);
    const std::filesystem::path& path() const { return path_; }

private:
    FileOps& ops_;
    int fd_;
    std::filesystem::path path_;
    std::string targetName_;
    std::string afterFailure_;
    class BackgroundFlush* flusher_ = nullptr;
    int64_t blockSize_ = 0; // of the scratch file's file system, once asked
    bool mayClone_ = true;  // until a clone fails: then everything is copied
};

// The scratch file for a new version of target: beside it, target's name followed by
// ".saving-N.out" ("ART.DAT" -> "ART.DAT.saving-0.out", then -1, -2, ... when taken). The
// pattern tells this program's scratch files from anyone else's.
std::filesystem::path ScratchPathFor(const std::filesystem::path& target, int attempt);

// Removes the scratch files of target that a killed writer left behind: those named as
// ScratchPathFor names them, ordinary files, and not locked by a live writer (each writer
// locks its scratch file while it works on it). The caller holds target's write lock.
// Nothing else is touched.
void RemoveStaleScratchFiles(const std::filesystem::path& target);

// The name of the target whose scratch file is named name ("ART.DAT" for
// "ART.DAT.saving-3.out"), or "" when name is no such scratch name.
std::string ScratchTargetName(const std::string& name);
// Removes the scratch file at path if a killed writer left it: an ordinary file, still at
// that name, that no live writer holds locked. True when it was removed.
bool RemoveScratchFileIfStale(const std::filesystem::path& scratch);

// Replaces the file at target by a new one, all or nothing:
//   1. a scratch file is created beside target (a symbolic link is followed: the file it
//      points at is replaced and the link stays), with target's permission bits and, where
//      the process may set them, its owner and group; it stays locked (flock) until the end;
//   2. writeContent fills it; it is flushed to disk and closed;
//   3. verify checks the scratch file as it now lies on disk (it throws to refuse);
//   4. the scratch file takes target's name in one step and the folder is flushed.
// On any failure the file at target stays as it was, the scratch file is removed and a
// DatError naming target's file says what went wrong.
// With lock (the caller's write lock on target), stale scratch files are removed first and
// the new file stays locked as long as the lock is held.
void ReplaceFileAtomically(const std::filesystem::path& target,
                           const std::function<void(ScratchWriter&)>& writeContent,
                           const std::function<void(const std::filesystem::path& scratch)>& verify,
                           FileOps& ops = RealFileOps(), ArchiveWriteLock* lock = nullptr);

} // namespace dat
