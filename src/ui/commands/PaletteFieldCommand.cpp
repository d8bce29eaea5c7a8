/*
 * Points the palette fields of a set of image entries at one palette in a single undoable archive
 * write, then announces each entry so that its views can recolour it.
 */
#include "ui/commands/PaletteFieldCommand.h"

#include "archive/PaletteAssignment.h"
#include "ui/EditorDocument.h"
#include "ui/commands/StepText.h"

#include <utility>

namespace dat {

namespace {

QString PaletteStepText(const Document& tables, const std::vector<int>& entries) {
    if (entries.size() == 1)
        return "Change the palette of " + StepEntryText(tables, entries.front());
    return "Change the palette of " + QString::number(entries.size()) + " pictures";
}

} // namespace

// The write function keeps its own copy of entries, and the base is initialised before the
// members, so the list is still whole for the step text and that copy when entries_ finally takes
// it.
PaletteFieldCommand::PaletteFieldCommand(EditorDocument& document, std::vector<int> entries, int palette)
    : ArchiveWriteCommand(document, PaletteStepText(document.tables(), entries),
                          [entries, palette](Archive& archive, FileChange* record) {
                              SetImagesPalette(archive.tables, archive.file, entries, palette, record);
                          }),
      entries_(std::move(entries)) {}

void PaletteFieldCommand::written(bool) {
    for (int entry : entries_)
        emit document().paletteChanged(entry);
}

} // namespace dat
