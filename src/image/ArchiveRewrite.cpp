/*
 * Swaps one image's chunk by wrapping the request in a one-item ArchiveEdits, leaving every check
 * and write to ApplyArchiveEdits.
 */
#include "ArchiveRewrite.h"

#include "image/ArchiveEdit.h"

namespace dat {

void ReplaceImageChunk(Document& doc, FileChannel& archive, int entry, const PixelGrid& grid,
                       std::string_view rowRecords, FileOps& ops, FileChange* record) {
    ArchiveEdits edits;
    edits.replacements.push_back({entry, &grid, rowRecords});
    ApplyArchiveEdits(doc, archive, edits, ops, record);
}

} // namespace dat
