/*
 * Guards an archive with an exclusive flock and keeps a per-thread list of the locked descriptors,
 * by which a nested lock recognises a file its thread already holds. The outermost lock's
 * destructor closes its descriptors, adopted replacements included, and that releases them. Since
 * the list is per thread, a lock must be destroyed on the thread that made it.
 */
#include "ArchiveLock.h"

#include "DatError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dat {

namespace {

// Files are matched by device and inode, so another path to the same file counts as the same lock.
struct HeldFile {
    dev_t device;
    ino_t inode;
    int fd;
    int owner;
};

// The files this thread holds locked, and the numbers of their outermost locks.
thread_local std::vector<HeldFile> heldFiles;
thread_local int lastOwner = 0;

const HeldFile* FindHeld(const struct stat& info) {
    for (const HeldFile& held : heldFiles)
        if (held.device == info.st_dev && held.inode == info.st_ino)
            return &held;
    return nullptr;
}

} // namespace

bool TryLockExclusive(int fd) {
    // A signal may interrupt the call, which is then repeated; any other error counts as not
    // locked.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

ArchiveWriteLock::ArchiveWriteLock(const std::filesystem::path& archive, std::chrono::milliseconds wait) {
    const std::string name = archive.filename().string();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            // Saved at once, because close may overwrite errno.
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            throw DatError(name + ": the archive cannot be opened (" + std::strerror(error) +
                           "); nothing was written");
        }
        // Must come before locking: flock treats a second descriptor as a rival even within one
        // thread, so a nested lock would wait for itself.
        if (const HeldFile* held = FindHeld(info)) {
            ::close(fd); // flock belongs to the other descriptor: closing this one keeps it
            owner_ = held->owner;
            return;
        }
        bool locked = TryLockExclusive(fd);
        // The first attempt was made above, so a wait of zero still tries once.
        while (!locked && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            locked = TryLockExclusive(fd);
        }
        if (!locked) {
            ::close(fd);
            throw DatError(name + " is being written by another program");
        }
        // While this writer waited, the other may have put a new file in the archive's place.
        struct stat now {};
        if (::stat(archive.c_str(), &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino) {
            owner_ = ++lastOwner;
            outermost_ = true;
            heldFiles.push_back({info.st_dev, info.st_ino, fd, owner_});
            return;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline)
            throw DatError(name + " is being written by another program");
    }
}

ArchiveWriteLock::~ArchiveWriteLock() {
    if (!outermost_)
        return;
    for (const HeldFile& held : heldFiles)
        if (held.owner == owner_)
            ::close(held.fd);
    std::erase_if(heldFiles, [this](const HeldFile& held) { return held.owner == owner_; });
}

// Takes over fd in every case. It is filed under owner_, which a nested lock shares with the
// outermost, so it stays locked until that one ends.
void ArchiveWriteLock::adoptReplacement(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return;
    }
    heldFiles.push_back({info.st_dev, info.st_ino, fd, owner_});
}

} // namespace dat
