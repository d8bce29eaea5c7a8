#include "ArchiveRewrite.h"

#include "image/ArchiveEdit.h"

namespace dat {

void ReplaceImageChunk(Document& doc, FileChannel& archive, int entry, const PixelGrid& grid,
                       const std::vector<std::string>& rowRecords, FileOps& ops, FileChange* record) {
    ArchiveEdits edits;
    edits.replacements.push_back({entry, &grid, rowRecords.empty() ? nullptr : &rowRecords});
    ApplyArchiveEdits(doc, archive, edits, ops, record);
}

} // namespace dat
