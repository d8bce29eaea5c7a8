/*
 * Writes new colours into one palette as an undoable step and signals that palette's change each
 * time.
 */
#include "ui/commands/PaletteColoursCommand.h"

#include "archive/PaletteRewrite.h"
#include "ui/EditorDocument.h"

#include <utility>

namespace dat {

PaletteColoursCommand::PaletteColoursCommand(EditorDocument& document, const QString& text, int palette,
                                             std::vector<Rgb> colours)
    : ArchiveWriteCommand(document, text,
                          [palette, colours = std::move(colours)](Archive& archive, FileChange* record) {
                              ReplacePaletteColours(archive.tables, archive.file, palette, colours,
                                                    RealFileOps(), record);
                          }),
      palette_(palette) {}

void PaletteColoursCommand::written(bool) {
    // The direction does not matter: write, undo and redo touch the same palette, and the signal
    // carries its number rather than the colours.
    emit document().paletteColoursChanged(palette_);
}

} // namespace dat
