/*
 * Applies a batch of entry edits as one undoable write, then tells the views how the entry numbers
 * changed.
 */
#include "ui/commands/EntriesCommand.h"

#include "archive/EntryLookup.h"
#include "ui/EditorDocument.h"

#include <algorithm>
#include <utility>

namespace dat {

EntriesCommand::EntriesCommand(EditorDocument& document, const QString& text, ArchiveEdits edits,
                               EntryRenumbering renumbering, std::shared_ptr<const std::string> heldBytes)
    : ArchiveWriteCommand(
          document, text,
          [edits = std::move(edits), heldBytes = std::move(heldBytes)](Archive& archive, FileChange* record) {
              // The capture of heldBytes is there only to keep the bytes behind the edits alive
              // until the base class drops this function after its first run.
              ApplyArchiveEdits(archive.tables, archive.file, edits, RealFileOps(), record);
          }),
      renumbering_(std::move(renumbering)) {}

void EntriesCommand::written(bool backwards) {
    // newNumberOf[entry]: the number now of an entry as numbered before this side was written.
    const int count = backwards ? renumbering_.countAfter : renumbering_.countBefore;
    std::vector<int> newNumberOf(static_cast<size_t>(std::max(count, 0)), NoEntry);
    // With survivors {0, 2, 3} and 4 entries before and after (one deleted, one added), the write
    // gives {0, NoEntry, 1, 2} and its undo {0, 2, 3, NoEntry}.
    for (size_t i = 0; i < renumbering_.survivors.size(); ++i) {
        const int before = renumbering_.survivors[i];
        const int after = static_cast<int>(i);
        const int from = backwards ? after : before;
        if (from >= 0 && static_cast<size_t>(from) < newNumberOf.size())
            newNumberOf[static_cast<size_t>(from)] = backwards ? before : after;
    }
    EditorDocument& editor = document();
    // The document's shown entries are renumbered before the signals, so that slots called
    // directly find the new numbers there.
    editor.renumberShownEntries(newNumberOf);
    emit editor.entriesRenumbered(newNumberOf);
    emit editor.archiveWritten();
    announceEveryPalette(); // a raw chunk may be a palette's, and palettes may be renumbered
}

} // namespace dat
