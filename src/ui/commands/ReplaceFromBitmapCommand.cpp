/*
 * Puts a picture file into one image entry as an undoable archive write, then emits archiveWritten
 * in either direction so that listeners read the entries again.
 */
#include "ui/commands/ReplaceFromBitmapCommand.h"

#include "bitmap/PictureReplacement.h"
#include "ui/EditorDocument.h"
#include "ui/commands/StepText.h"

namespace dat {

// The write function holds its own copies of the path and the palette. colourNote and replaced
// stay plain pointers, so what they point to has to be alive whenever the write function runs.
ReplaceFromBitmapCommand::ReplaceFromBitmapCommand(EditorDocument& document, int entry,
                                                   const std::filesystem::path& bitmap,
                                                   const Palette& palette, std::string* colourNote,
                                                   bool* replaced)
    : ArchiveWriteCommand(
          document,
          "Replace " + StepEntryText(document.tables(), entry) + " with " +
              QString::fromStdString(bitmap.filename().string()),
          [entry, bitmap, palette, colourNote, replaced](Archive& archive, FileChange* record) {
              const bool done = ReplaceWithPicture(archive.tables, archive.file, entry, bitmap, palette,
                                                   colourNote, record);
              if (replaced)
                  *replaced = done;
          }) {}

void ReplaceFromBitmapCommand::written(bool) {
    emit document().archiveWritten();
}

} // namespace dat
