#include "ui/commands/PaletteColoursCommand.h"

#include "archive/PaletteRewrite.h"
#include "ui/EditorDocument.h"

#include <utility>

namespace dat {

PaletteColoursCommand::PaletteColoursCommand(EditorDocument& document, const QString& text, int palette,
                                             std::vector<Rgb> colours)
    : ArchiveWriteCommand(document, text,
                          [&document, palette, colours = std::move(colours)](FileChange* record) {
                              ReplacePaletteColours(document.tables(), document.archiveFile(), palette,
                                                    colours, RealFileOps(), record);
                          }),
      palette_(palette) {}

void PaletteColoursCommand::written(bool) {
    emit document().paletteColoursChanged(palette_);
}

} // namespace dat
