/*
 * Holds an exclusive lock on an archive, known by its device and inode instead of its path, and
 * lets one thread take it repeatedly. The constructor looks for the file in the thread's own list,
 * else locks it and checks that the path still leads there. The outermost lock closes every
 * descriptor listed under its number, so it must be destroyed on the thread that made it.
 */
#include "ArchiveLock.h"

#include "DatError.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace dat {

namespace {

struct HeldFile {
    uint64_t device;
    uint64_t inode;
    int fd;
    int owner;
};

// The files this thread holds locked, and the numbers of their outermost locks.
thread_local std::vector<HeldFile> heldFiles;
// Numbers start at 1, so the 0 of a new lock object matches no entry.
thread_local int lastOwner = 0;

// The pointer goes stale once heldFiles grows or shrinks.
const HeldFile* FindHeld(const FileIdentity& file) {
    for (const HeldFile& held : heldFiles)
        if (held.device == file.device && held.inode == file.inode)
            return &held;
    return nullptr;
}

} // namespace

ArchiveWriteLock::ArchiveWriteLock(const std::filesystem::path& archive, std::chrono::milliseconds wait) {
    const std::string name = archive.filename().string();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int fd = -1;
        FileStatus status;
        int error = OpenFile(archive, OpenFor::Reading, fd);
        if (error == 0)
            error = StatusOfDescriptor(fd, status);
        const FileIdentity& info = status.identity;
        if (error) {
            CloseFile(fd);
            throw DatError(name + ": the archive cannot be opened (" + std::strerror(error) +
                           "); nothing was written");
        }
        // Checked before locking, or the thread would wait on its own lock.
        if (const HeldFile* held = FindHeld(info)) {
            CloseFile(fd); // the lock belongs to the other descriptor: closing this one keeps it
            // outermost_ stays false, so this object's destructor releases nothing.
            owner_ = held->owner;
            return;
        }
        bool locked = TryLockExclusive(fd);
        // One try has already been made, even with a wait of zero.
        while (!locked && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            locked = TryLockExclusive(fd);
        }
        if (!locked) {
            CloseFile(fd);
            throw DatError(name + " is being written by another program");
        }
        // While this writer waited, the other may have put a new file in the archive's place.
        FileStatus now;
        if (StatusAtPath(archive, now) == 0 && now.identity.sameFile(info)) {
            owner_ = ++lastOwner;
            outermost_ = true;
            heldFiles.push_back({info.device, info.inode, fd, owner_});
            return;
        }
        CloseFile(fd);
        // The deadline covers all passes, so repeated replacements cannot prolong the wait.
        if (std::chrono::steady_clock::now() >= deadline)
            throw DatError(name + " is being written by another program");
    }
}

ArchiveWriteLock::~ArchiveWriteLock() {
    if (!outermost_)
        return;
    for (const HeldFile& held : heldFiles)
        if (held.owner == owner_)
            CloseFile(held.fd);
    std::erase_if(heldFiles, [this](const HeldFile& held) { return held.owner == owner_; });
}

// The old file's entry stays beside the new one, both under the same owner.
void ArchiveWriteLock::adoptReplacement(int fd, const FileIdentity& file) {
    heldFiles.push_back({file.device, file.inode, fd, owner_});
}

} // namespace dat
