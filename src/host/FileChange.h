#pragma once

#include "host/FileChannel.h"
#include "host/FileOps.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dat {

// One stretch of a version of a file: bytes copied from the other version, or bytes of
// its own. Offsets are 0-based.
struct SplicePiece {
    int64_t start = 0; // in the version the piece builds
    int64_t length = 0;
    int64_t sourceOffset = -1; // >= 0: copied from the other version, from here
    std::string bytes;         // otherwise: the piece's bytes (length of them)

    bool copied() const { return sourceOffset >= 0; }
    int64_t end() const { return start + length; }
};

// A version of a file told from another version: pieces that cover it from its first
// byte to its last, in order.
struct FileSplice {
    int64_t length = 0;
    std::vector<SplicePiece> pieces;

    // Every byte keeps its place: the version can be written over the other in place.
    bool keepsPlaces(int64_t otherLength) const;
    int64_t ownBytes() const; // bytes held rather than copied
};

// What a write into a file did, kept so that it can be taken back and done again: each
// version told from the other. Only the bytes that changed are held (the chunks a write
// replaced, added or removed, the old and new index); the rest, however it moved, is
// copied from the file as it is when the change is written again.
struct FileChange {
    FileSplice forward;  // the version after the write, from the one before
    FileSplice backward; // the version before, from the one after

    bool empty() const { return forward.pieces.empty() && backward.pieces.empty(); }
    // Both versions hold the same bytes (nothing recorded counts as that).
    bool changesNothing() const;
};

// A rewrite: the new file is newPieces (copies from the old file, new bytes), newLength
// bytes long. The bytes of the old file that no piece copies are read from old, which
// must still hold the old version. Throws DatError when they cannot be read.
FileChange ChangeOfRewrite(const FileChannel& old, std::vector<SplicePiece> newPieces, int64_t newLength);

// A stretch that a write in place changes: its old and new bytes, of one length.
struct PatchedStretch {
    int64_t offset = 0;
    std::string before;
    std::string after;
};
// Writes in place into a file of length bytes. Stretches must not overlap; bytes that
// stay as they were are not kept.
FileChange ChangeInPlace(int64_t length, std::span<const PatchedStretch> stretches);

// later, a change made on the version change leads to, becomes part of change: one
// change from the first version to the last.
void AppendChange(FileChange& change, FileChange later);

// Writes one version of change into the file open on channel: the one before when
// backwards, the one after otherwise. The file must be the other version: the file the
// channel has open, unchanged on disk since (identity, size, modification time), of that
// version's length and holding its own bytes where the change put them. A file changed
// since is refused, as is a failed write: both throw DatError and leave the file as it
// was. The archive's write lock is held throughout. A version whose every byte keeps its
// place is written in place through the rollback journal (WriteInPlace); any other
// through a new file, which the channel reopens on.
void WriteChange(FileChannel& channel, const FileChange& change, bool backwards,
                 FileOps& ops = RealFileOps());

} // namespace dat
