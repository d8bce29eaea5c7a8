#pragma once

#include "image/ArchiveEdit.h"
#include "ui/commands/ArchiveWriteCommand.h"

#include <vector>

namespace dat {

// A mod folder applied (its edits planned by PatchApplication): one rewrite that may
// replace, add, remove, rename and reorder entries. Its write, undo and redo renumber the
// entries the views show and announce the numbering.
class ModFolderCommand : public ArchiveWriteCommand {
public:
    // edits: of an archive of entryCount entries; their bytes must last until the step is
    // pushed.
    ModFolderCommand(EditorDocument& document, const QString& text, const ArchiveEdits& edits,
                     int entryCount);

private:
    void written(bool backwards) override;

    // after_[k]: the entry as numbered before the write that stands k-th after it (one
    // numbered entryCount or more: a new one).
    std::vector<int> after_;
    int countBefore_ = 0;
};

} // namespace dat
