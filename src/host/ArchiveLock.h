#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "host/SystemFile.h" // TryLockExclusive

namespace dat {

// How long a writer waits for another program's write to end before it gives up.
inline constexpr std::chrono::milliseconds ArchiveLockWait{2000};

// An exclusive lock (TryLockExclusive) on the archive at a path, held for one whole
// read-modify-write. Every writer of this program takes it, so two writers never lose
// each other's change; the check of FileChannel's identity catches writers that take none.
//
// A rewrite puts a new file in the archive's place, whose inode the old lock does not
// cover: the new file is locked before it takes the name (adoptReplacement), and a writer
// that waited on the old file finds that the path leads elsewhere and locks the new one.
//
// Within one thread the lock nests: taking it again for the same file (dat-tool holds it
// for its whole command, each core write takes it as well) neither waits nor releases it
// early. Other threads and processes wait.
class ArchiveWriteLock {
public:
    // Waits up to wait; throws DatError ("ART.DAT is being written by another program")
    // when the lock stays taken, or when the archive cannot be opened at all.
    explicit ArchiveWriteLock(const std::filesystem::path& archive,
                              std::chrono::milliseconds wait = ArchiveLockWait);
    ~ArchiveWriteLock();
    ArchiveWriteLock(const ArchiveWriteLock&) = delete;
    ArchiveWriteLock& operator=(const ArchiveWriteLock&) = delete;

    // fd is a descriptor of the file about to replace the archive, already locked with
    // TryLockExclusive: it is kept (and closed) with the outermost lock of this thread.
    // file is its identity as taken before it took the archive's name (Windows does not
    // always tell an open file's volume after a rename).
    void adoptReplacement(int fd, const FileIdentity& file);

private:
    int owner_ = 0; // the outermost lock's number; its descriptors go with it
    bool outermost_ = false;
};

} // namespace dat
