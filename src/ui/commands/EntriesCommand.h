#pragma once

#include "image/ArchiveEdit.h"
#include "ui/commands/ArchiveWriteCommand.h"

#include <memory>
#include <string>
#include <vector>

namespace dat {

// Which entries of the index before an edit are left after it, in their new order (an edit
// adds entries at the end only), and how many entries there are before and after.
struct EntryRenumbering {
    std::vector<int> survivors;
    int countBefore = 0;
    int countAfter = 0;
};

// Entries added, deleted, renamed, copied, moved or given raw bytes (edits checked by the
// rules of dat-tool already). Its write, undo and redo renumber the entries the views show
// and announce the numbering. heldBytes: what the edits' raw bytes lie in, kept until the write.
class EntriesCommand : public ArchiveWriteCommand {
public:
    EntriesCommand(EditorDocument& document, const QString& text, ArchiveEdits edits,
                   EntryRenumbering renumbering, std::shared_ptr<const std::string> heldBytes = nullptr);

private:
    void written(bool backwards) override;

    EntryRenumbering renumbering_;
};

} // namespace dat
