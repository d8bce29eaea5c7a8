#include "ui/commands/PaletteFieldCommand.h"

#include "archive/PaletteAssignment.h"
#include "ui/EditorDocument.h"
#include "ui/commands/StepText.h"

namespace dat {

PaletteFieldCommand::PaletteFieldCommand(EditorDocument& document, int entry, int palette)
    : ArchiveWriteCommand(document, "Change the palette of " + StepEntryText(document.tables(), entry),
                          [entry, palette](Archive& archive, FileChange* record) {
                              SetImagePalette(archive.tables, archive.file, entry, palette, record);
                          }),
      entry_(entry) {}

void PaletteFieldCommand::written(bool) {
    emit document().paletteChanged(entry_);
}

} // namespace dat
