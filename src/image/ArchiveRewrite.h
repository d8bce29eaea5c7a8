#pragma once

#include "archive/Document.h"
#include "archive/PixelGrid.h"
#include "host/FileChange.h"
#include "host/FileChannel.h"
#include "host/FileOps.h"

#include <string_view>

namespace dat {

// Replaces the chunk of one image entry with a new "RLEi" chunk holding grid: the old
// tag, the new size field, the old 18 header bytes (name to extra, with grid's width and
// height) and the new row records. Every byte outside the old chunk is kept: the bytes before it stay where
// they are, the bytes after it move by the change in length, and the index entries are patched (offsets after
// the chunk move, entries sharing its offset get the new length, an index after the chunk moves). The new
// file replaces the archive atomically, is read back before it does (its index loads and the new chunk
// decodes to grid), and the archive channel is reopened and LoadIndex rerun (the palettes are not reloaded).
//
// entry is the 0-based number of the target entry (messages count from 1). rowRecords, when given, are the
// encoded rows (one complete row record per row, top row first, end to end) and must draw grid;
// otherwise every row of grid is encoded with EncodeRow. Rows whose bytes would spell
// "Indx" where the index search would take them for the index are encoded again with
// codes split differently.
//
// The archive's write lock (ArchiveWriteLock) is held throughout, and the file at the path
// must still be the one the channel opened (CheckUnchangedOnDisk).
//
// Throws DatError, leaving the archive byte for byte as it was and still open, when no
// archive is open or it is read-only, it has changed on disk, another program writes it, the entry is not an
// image, grid is larger than an image can be, the archive has damaged entries, the target chunk runs past
// the end of the file or into the index or another chunk, or the new file cannot be written.
// With record, what the rewrite did is added to it.
void ReplaceImageChunk(Document& doc, FileChannel& archive, int entry, const PixelGrid& grid,
                       std::string_view rowRecords = {}, FileOps& ops = RealFileOps(),
                       FileChange* record = nullptr);

} // namespace dat
