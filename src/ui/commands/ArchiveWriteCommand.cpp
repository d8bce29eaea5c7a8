/*
 * Runs a write into the archive once and afterwards moves between its two recorded sides. redo()
 * makes the write while write_ is set and replays the record from then on; undo() always replays
 * it backwards. Both ways end in written(), unless the step fails or is stale.
 */
#include "ui/commands/ArchiveWriteCommand.h"

#include "ui/EditorDocument.h"

#include <utility>

namespace dat {

ArchiveWriteCommand::ArchiveWriteCommand(EditorDocument& document, const QString& text, Write write)
    : EditorCommand(text), document_(document), write_(std::move(write)),
      archiveSession_(document.archiveSession_) {}

bool ArchiveWriteCommand::stale() const {
    return archiveSession_ != document_.archiveSession_;
}

void ArchiveWriteCommand::redo() {
    if (write_)
        makeWrite();
    else
        replay(false);
}

void ArchiveWriteCommand::undo() {
    replay(true);
}

void ArchiveWriteCommand::makeWrite() {
    // Emptied before the call, so that a later redo replays instead of writing twice, even after a
    // throw.
    const Write write = std::exchange(write_, nullptr);
    // The pointer belongs to whoever pushed the step, so it is used for this run only and then
    // forgotten.
    std::exception_ptr* failure = std::exchange(failure_, nullptr);
    indexPosBefore_ = document_.tables().IndexPos;
    try {
        write(document_.archive_, &change_);
    } catch (...) {
        if (failure)
            *failure = std::current_exception();
        setObsolete(true);
        return;
    }
    indexPosAfter_ = document_.tables().IndexPos;
    written(false);
    if (change_.changesNothing())
        setObsolete(true); // nothing to undo
}

void ArchiveWriteCommand::replay(bool backwards) {
    if (stale()) {
        setObsolete(true);
        return;
    }
    try {
        // The index position passed is that of the side being restored: before the write for undo,
        // after it for redo.
        document_.applyWrite(change_, backwards, backwards ? indexPosBefore_ : indexPosAfter_);
    } catch (const std::exception& error) {
        setObsolete(true); // the file is not the one this step knows: it is dropped
        emit document_.writeFailed(QString::fromStdString(error.what()));
        return;
    }
    written(backwards);
}

void ArchiveWriteCommand::announceEveryPalette() const {
    for (int palette = 0; palette < document_.tables().PaletteCount; ++palette)
        emit document_.paletteColoursChanged(palette);
}

} // namespace dat
