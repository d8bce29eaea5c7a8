#pragma once

#include "host/FileChange.h"
#include "ui/commands/EditorCommand.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>

namespace dat {

struct Archive;
class EditorDocument;

// A write into the archive. Its first redo (the one QUndoStack::push makes) runs the write,
// keeping what it did as a FileChange and where the index lies before and after; undo puts
// the earlier version back and a later redo the later one. A write that throws or changes
// nothing marks the step obsolete, so that the stack does not keep it. What a write means
// for the views (what to reload, which signals to emit) is each kind's own: written().
class ArchiveWriteCommand : public EditorCommand {
public:
    bool stale() const override;
    void redo() final;
    void undo() final;

    // Where the first redo puts the error of a write that throws (the stack lets nothing
    // out of redo()); the one who pushes the step throws it again.
    void reportFailureTo(std::exception_ptr* failure) { failure_ = failure; }

protected:
    // One core operation on the archive, filling the record of what it changed: the only
    // place outside the document that is given its tables and its file to change.
    using Write = std::function<void(Archive& archive, FileChange* record)>;
    ArchiveWriteCommand(EditorDocument& document, const QString& text, Write write);

    // After the write (backwards: after its undo), with the index reloaded.
    virtual void written(bool backwards) = 0;

    EditorDocument& document() const { return document_; }
    // paletteColoursChanged for every palette, after a write that may have given palettes
    // other colours or other numbers (raw chunks, entries that came, went or moved): the
    // pictures drawn with them take the colours without a decode.
    void announceEveryPalette() const;

private:
    void makeWrite();
    void replay(bool backwards);

    EditorDocument& document_;
    Write write_; // the write to make, until the first redo has made it
    FileChange change_;
    int64_t indexPosBefore_ = 0;
    int64_t indexPosAfter_ = 0;
    int archiveSession_;
    std::exception_ptr* failure_ = nullptr;
};

} // namespace dat
