#pragma once

#include "host/FileChannel.h"
#include "host/FileOps.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dat {

// Two versions of a file, kept as the one stretch where they differ: the bytes before it
// and after it are the same in both. An archive write is undone by putting the old
// stretch back and redone by putting the new one again; the rest is never stored twice.
struct FileChange {
    int64_t start = 0;  // 0-based offset of the first byte that differs
    std::string before; // the old version's bytes from start up to the common tail
    std::string after;  // the new version's
    int64_t beforeLength = 0;
    int64_t afterLength = 0;
    uint64_t beforeDigest = 0; // of the whole old version, to know it again on disk
    uint64_t afterDigest = 0;

    bool changesNothing() const { return beforeLength == afterLength && before == after; }
};

// How a change goes into the file: a full rewrite through a scratch file and a rename, or
// a positioned write of the stretch (only when both versions have the same length).
enum class WriteMethod { Rewrite, InPlace };

uint64_t ContentDigest(std::string_view bytes);

// The whole content of an open file. Throws DatError when it cannot be read.
std::string ReadFileContent(const FileChannel& file);

FileChange DescribeChange(std::string_view before, std::string_view after);

// Files are read this many bytes at a time where they are compared or digested.
inline constexpr int64_t DigestBlockSize = int64_t{1} << 20;

// The same for two open files, read a block at a time: only the stretch that differs is
// held in memory. before may be a file that no longer has a name (the one a rewrite
// replaced, still open).
FileChange DescribeChange(const FileChannel& before, const FileChannel& after,
                          int64_t blockSize = DigestBlockSize);

// The change an in-place write made to the file open on file, which holds the new version:
// before holds the old bytes at the 0-based start, as many as changed there.
FileChange DescribeInPlaceChange(const FileChannel& file, int64_t start, std::string before,
                                 int64_t blockSize = DigestBlockSize);

// Writes one side of change into the file open on channel: the old version when
// backwards, the new one otherwise. The file must hold the other side, byte for byte;
// a file changed since by someone else (or by another program since the channel opened
// it) is refused, as is a failed write: both throw DatError and leave the file as it was.
// The archive's write lock is held throughout. A rewrite reopens the channel on the new file.
void WriteChange(FileChannel& channel, const FileChange& change, bool backwards, WriteMethod method,
                 FileOps& ops = RealFileOps());

} // namespace dat
