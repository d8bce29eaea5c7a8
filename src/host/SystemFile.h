#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

// The operating system's file calls that the host layer is made of, in one place for each
// system: SystemFilePosix.cpp and SystemFileWin32.cpp. Descriptors are the C library's int
// descriptors on both (on Windows each wraps a handle opened to share reading, writing and
// deletion, so that a file another handle holds open can still be replaced). Calls that can
// fail return 0 or the errno value that describes the failure.

namespace dat {

// Which file a path or descriptor leads to, and its state: a file replaced under the
// same name has another inode, one changed in place another size or modification time.
// On Windows the device is the volume's serial number and the inode the file's index.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
    bool sameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

struct FileStatus {
    FileIdentity identity;
    bool regular = false;
    unsigned mode = 0; // permission bits (on Windows 0444 or 0666, by the read-only attribute)
    uint32_t owner = 0;
    uint32_t group = 0;
    uint64_t links = 1;
    int64_t blockSize = 0; // the file system's, for shared blocks; 0 when unknown
};

enum class OpenFor {
    Reading,
    // Never waits on a FIFO.
    ReadingNeverWaiting,
    // Neither follows a symbolic link nor waits on a FIFO: for files found by name.
    ReadingFoundFile,
    ReadingAndWriting,
    ReadingAndWritingOrCreating,
    // A folder, so that its entries can be flushed.
    Folder,
};

int OpenFile(const std::filesystem::path& path, OpenFor purpose, int& fd);
// Creates path, which must not exist yet (EEXIST otherwise), for writing, with the
// permission bits mode (not narrowed by the umask).
int CreateFileExclusive(const std::filesystem::path& path, unsigned mode, int& fd);
void CloseFile(int fd);

int StatusOfDescriptor(int fd, FileStatus& status);
// Follows symbolic links unless told not to.
int StatusAtPath(const std::filesystem::path& path, FileStatus& status, bool followLinks = true);

// Reads up to count bytes at offset (0-based); got receives how many, 0 at the end.
int ReadAt(int fd, int64_t offset, void* out, size_t count, size_t& got);
// Writes all of bytes at offset (0-based).
int WriteAt(int fd, int64_t offset, std::string_view bytes);
// Makes the file's data and what describes it durable.
int FlushFile(int fd);
// Makes the file's data durable, and only what describes it as much as reading it back needs.
int FlushFileData(int fd);
int RemoveName(const std::filesystem::path& path);

// An exclusive lock on the whole file, taken without waiting; false when another open
// file (in this process or another) holds one. flock where there is flock; on Windows a
// LockFileEx lock on one byte far past any archive's end, so that readers are never kept out.
bool TryLockExclusive(int fd);

// Gives the file open on fd the owner and group of status where the process may, and
// then its permission bits again (a change of owner clears set-user bits).
void TakeOwnerOf(int fd, const FileStatus& status);

// The permission bits any program's new file gets: 0666 less the umask.
unsigned NewFileMode();
// How many descriptors the process may hold open at once.
size_t DescriptorLimit();

// The running program's own file; empty when the system does not tell.
std::filesystem::path RunningProgramPath();

} // namespace dat

namespace dat {

// Copies count bytes with plain reads and writes, where the system cannot copy between files.
int CopyByReading(int fromFd, int64_t fromOffset, int toFd, int64_t toOffset, int64_t count);

} // namespace dat
