/*
 * Mirrors the pictures of the given entries in one undoable write and announces the archive as
 * written after it, its undo and its redo.
 */
#include "ui/commands/MirrorCommand.h"

#include "image/FlipImage.h"
#include "ui/EditorDocument.h"
#include "ui/commands/StepText.h"

namespace dat {

MirrorCommand::MirrorCommand(EditorDocument& document, std::vector<int> entries, int* mirrored)
    : ArchiveWriteCommand(
          document,
          "flip image " + (entries.empty() ? QString() : StepEntryText(document.tables(), entries.front())),
          [entries, mirrored](Archive& archive, FileChange* record) {
              const int count = FlipEntries(archive.tables, archive.file, entries, RealFileOps(), record);
              // Set during the first redo only, so the pointer must be valid while the step is
              // pushed; a throw leaves the target untouched.
              if (mirrored)
                  *mirrored = count;
          }) {}

void MirrorCommand::written(bool) {
    emit document().archiveWritten();
}

} // namespace dat
