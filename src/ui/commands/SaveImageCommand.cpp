/*
 * Writes the secondary picture into an entry as an undoable step and moves the document's saved
 * mark along with it. Both marks are taken at construction; the pixels are read from the document
 * when the write function runs.
 */
#include "ui/commands/SaveImageCommand.h"

#include "image/SaveImage.h"
#include "ui/EditorDocument.h"
#include "ui/commands/StepText.h"

namespace dat {

SaveImageCommand::SaveImageCommand(EditorDocument& document, int entry)
    : ArchiveWriteCommand(document, "Save Image " + StepEntryText(document.tables(), entry),
                          [&document, entry](Archive& archive, FileChange* record) {
                              SaveImage(archive.tables, archive.file, entry,
                                        document.picture(EditorDocument::View::Secondary), RealFileOps(),
                                        record);
                          }),
      pictureSession_(document.pictureSession_), savedBefore_(document.savedEdits_),
      savedAfter_(document.appliedEdits_) {}

void SaveImageCommand::written(bool backwards) {
    EditorDocument& editor = document();
    // The marks count steps of one picture session, so they mean nothing once another picture has
    // been opened; the archive has changed all the same, and the signal still goes out.
    if (pictureSession_ == editor.pictureSession_)
        editor.setSavedEdits(backwards ? savedBefore_ : savedAfter_);
    emit editor.archiveWritten();
}

} // namespace dat
