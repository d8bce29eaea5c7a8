#include "ui/commands/ModFolderCommand.h"

#include "archive/EntryLookup.h"
#include "ui/EditorDocument.h"

#include <set>

namespace dat {

namespace {

// The index after edits: which entry before them (entryCount or more: a new one) stands at
// each place.
std::vector<int> EntriesAfter(const ArchiveEdits& edits, int entryCount) {
    const std::set<int> removed(edits.removals.begin(), edits.removals.end());
    std::vector<int> after;
    if (!edits.newOrder.empty()) {
        for (int entry : edits.newOrder)
            if (!removed.count(entry))
                after.push_back(entry);
        return after;
    }
    for (int entry = 0; entry < entryCount; ++entry)
        if (!removed.count(entry))
            after.push_back(entry);
    const size_t added = edits.additions.size() + edits.rawAdditions.size() + edits.newPalettes.size();
    for (size_t k = 0; k < added; ++k)
        after.push_back(entryCount + static_cast<int>(k));
    return after;
}

} // namespace

ModFolderCommand::ModFolderCommand(EditorDocument& document, const QString& text, const ArchiveEdits& edits,
                                   int entryCount)
    : ArchiveWriteCommand(document, text,
                          [edits](Archive& archive, FileChange* record) {
                              ApplyArchiveEdits(archive.tables, archive.file, edits, RealFileOps(), record);
                          }),
      after_(EntriesAfter(edits, entryCount)), countBefore_(entryCount) {}

void ModFolderCommand::written(bool backwards) {
    // newNumberOf[entry]: the number now of an entry as numbered before this side was written.
    std::vector<int> newNumberOf(backwards ? after_.size() : static_cast<size_t>(countBefore_), NoEntry);
    for (size_t place = 0; place < after_.size(); ++place) {
        const int before = after_[place];
        if (before >= countBefore_)
            continue; // a new entry: none before the write, none after its undo
        if (backwards)
            newNumberOf[place] = before;
        else
            newNumberOf[static_cast<size_t>(before)] = static_cast<int>(place);
    }
    EditorDocument& editor = document();
    editor.renumberShownEntries(newNumberOf);
    emit editor.entriesRenumbered(newNumberOf);
    emit editor.archiveWritten();
    announceEveryPalette(); // a patch may give palettes new colours, as raw chunks
}

} // namespace dat
