#pragma once

#include "archive/Document.h"
#include "host/FileChange.h"
#include "host/FileChannel.h"
#include "host/FileOps.h"

#include <cstdint>
#include <vector>

namespace dat {

enum class FlipOutcome {
    NotAnImage, // the chunk is no "RLEi" image: nothing changed
    InPlace,    // the codes of every row were reversed in place (same bytes, new order)
    Rewritten,  // some row could not be mirrored code by code: the image was re-encoded
};

// Mirrors the image whose chunk starts at the 0-based offset from left to right, rows
// keeping their order. Where reversing each row's codes gives exactly the mirrored row,
// the archive is changed in place through the rollback journal (WriteInPlace); otherwise (or when the
// reversed codes would spell "Indx" where the index is searched for) the image is decoded, mirrored and
// written back through ReplaceImageChunk.
// Throws DatError, changing nothing, when no archive is open, it is read-only, or the
// image can be mirrored neither way (a damaged archive, for instance). With record, what
// the write did is added to it.
FlipOutcome FlipImage(Document& doc, FileChannel& archive, int32_t offset, FileOps& ops = RealFileOps(),
                      FileChange* record = nullptr);

// "flip image": mirrors each of entries (as the name resolver gives every entry of a name),
// in the order given; two entries sharing one chunk mirror it twice. Entries that are not
// image entries are passed over. Returns how many
// entries were mirrored. Throws DatError, mirroring none, when one of the entries
// points at a chunk that is not tagged "RLEi"; otherwise as FlipImage does (when entries
// names an entry and no archive is open, among others). A mirror that gives the picture
// back unchanged writes nothing.
int FlipEntries(Document& doc, FileChannel& archive, const std::vector<int>& entries,
                FileOps& ops = RealFileOps(), FileChange* record = nullptr);

} // namespace dat
