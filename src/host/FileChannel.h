#pragma once

#include "host/FileOps.h"
#include "host/SystemFile.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace dat {

// False when the descriptor or path cannot be examined.
bool IdentityOfDescriptor(int fd, FileIdentity& identity);
bool IdentityAtPath(const std::filesystem::path& path, FileIdentity& identity);

// A binary file open for reading and writing at 1-based byte positions.
// Reads past the end give zero bytes (a read that fails throws ReadError); a write past
// the end grows the file with zero bytes; opening a missing file creates it empty.
// Reads go through the operations RealFileOps() gave when the file was opened.
class FileChannel {
public:
    FileChannel() = default;
    ~FileChannel();
    FileChannel(const FileChannel&) = delete;
    FileChannel& operator=(const FileChannel&) = delete;
    FileChannel(FileChannel&& other) noexcept;
    FileChannel& operator=(FileChannel&& other) noexcept;

    // Opens (creating when missing) for reading and writing; when the file cannot be
    // written it is opened for reading only. Throws DatError when it cannot be opened at all.
    void open(const std::filesystem::path& path);
    // Opens for reading only and never creates the file. Throws DatError when it is missing.
    void openExisting(const std::filesystem::path& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    bool isWritable() const { return writable_; }
    const std::filesystem::path& path() const { return path_; }

    // Throws ReadError when the system cannot tell it.
    int64_t length() const;

    // Reads count bytes at a 1-based position; the bytes past the end are zero. Throws
    // ReadError, naming the file, the offset and the error, when the system cannot read them.
    std::string read(int64_t position, int64_t count) const;
    void readInto(int64_t position, std::span<uint8_t> out) const;
    uint8_t readByte(int64_t position) const;

    // Writes at a 1-based position; writing continues from there on the next write().
    void write(int64_t position, std::string_view bytes);
    // Writes after the last byte written (position 1 on a fresh channel).
    void write(std::string_view bytes);
    // Flushes the file's data to disk.
    void flush();
    int fileDescriptor() const { return fd_; }

    // The file as it was when opened (or last refreshed): writers compare it with what
    // the path leads to now, so that they never write over a file another program put there.
    const FileIdentity& identity() const { return identity_; }
    // Takes the file's present state as its own after this program wrote to it.
    void refreshIdentity();

private:
    void adopt(int fd, bool writable, const std::filesystem::path& path);

    int fd_ = -1;
    FileOps* ops_ = nullptr;
    bool writable_ = false;
    int64_t nextWrite_ = 1;
    std::filesystem::path path_;
    FileIdentity identity_;
};

// True when the file holds bytes from the 1-based position on; read a block at a time.
bool FileHolds(const FileChannel& file, int64_t position, std::string_view bytes);

// Throws DatError ("ART.DAT has changed on disk since it was opened; open it again") when
// the file at the channel's path is no longer the file the channel opened, or has been
// changed since by another program.
void CheckUnchangedOnDisk(const FileChannel& channel);

// Throws DatError, naming the file, unless an archive is open on channel for writing:
// the check every rewrite makes before it reads anything ("...; nothing was written").
void CheckArchiveWritable(const FileChannel& channel);

} // namespace dat
