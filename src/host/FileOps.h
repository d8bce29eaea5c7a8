#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace dat {

// The file operations reads and saves are made of, behind one small interface so that
// tests can make any one of them fail and check that nothing is lost. Every operation
// returns 0 or the errno value that describes its failure.
class FileOps {
public:
    virtual ~FileOps() = default;

    // Reads up to out.size() bytes at offset (0-based); got receives how many, 0 at the
    // end of the file.
    virtual int readAt(int fd, int64_t offset, std::span<uint8_t> out, size_t& got);

    // Creates path, which must not exist yet (EEXIST otherwise), for writing, with the
    // permission bits mode (not narrowed by the umask). fd receives the descriptor.
    virtual int createExclusive(const std::filesystem::path& path, unsigned mode, int& fd);
    // Creates a file without a name in folder, for writing, with the permission bits mode
    // (not narrowed by the umask): it is gone when closed unless linkUnnamed names it
    // first. EOPNOTSUPP where the system or the folder's file system cannot.
    virtual int createUnnamed(const std::filesystem::path& folder, unsigned mode, int& fd);
    // Gives the file open on fd, made by createUnnamed, the name path, which must not be
    // taken (EEXIST otherwise).
    virtual int linkUnnamed(int fd, const std::filesystem::path& path);
    virtual int writeAt(int fd, int64_t offset, std::string_view bytes);
    // Copies count bytes from fromFd at fromOffset to toFd at toOffset (0-based), inside
    // the kernel where it can.
    virtual int copyRange(int fromFd, int64_t fromOffset, int toFd, int64_t toOffset, int64_t count);
    // Makes count bytes of toFd at toOffset share fromFd's blocks at fromOffset (offsets and
    // count whole blocks of the file system); EOPNOTSUPP, EXDEV or EINVAL where it cannot.
    virtual int cloneRange(int fromFd, int64_t fromOffset, int toFd, int64_t toOffset, int64_t count);
    virtual int flush(int fd);
    // Flushes everything written to the file system that holds the open file or folder fd
    // (syncfs): one flush for many files. ENOSYS where the system cannot.
    virtual int flushFileSystem(int fd);
    // Swaps the two names in one step; EINVAL or ENOSYS where the file system cannot.
    virtual int exchange(const std::filesystem::path& first, const std::filesystem::path& second);
    virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to);
    virtual int flushFolder(const std::filesystem::path& folder);
    // Removes the name; unlike remove, for a removal the operation depends on.
    virtual int removeFile(const std::filesystem::path& path);

    // Clean-up never fails the operation it cleans up after.
    virtual void close(int fd);
    virtual void remove(const std::filesystem::path& path);
};

// The operations the programs perform: the operating system's, unless a test has put a
// layer of its own in their place (FileOpsInPlace).
FileOps& RealFileOps();

// For its lifetime RealFileOps() gives ops, and the files opened meanwhile read through
// them: a test makes a whole command meet a failing operation this way.
class FileOpsInPlace {
public:
    explicit FileOpsInPlace(FileOps& ops);
    ~FileOpsInPlace();
    FileOpsInPlace(const FileOpsInPlace&) = delete;
    FileOpsInPlace& operator=(const FileOpsInPlace&) = delete;

private:
    FileOps* previous_;
};

// Whether this build can swap two names in one step (renameat2); without it, a save
// renames over the old file, and a failure after the rename can no longer put it back.
bool SystemCanExchangeNames();

} // namespace dat
