#pragma once

#include "archive/Document.h"
#include "ui/commands/ArchiveWriteCommand.h"

#include <vector>

namespace dat {

// Colours put into the first records of a palette (their red, green and blue bytes only).
// No picture's pixels change: the views take the palette's new colours as they are.
class PaletteColoursCommand : public ArchiveWriteCommand {
public:
    PaletteColoursCommand(EditorDocument& document, const QString& text, int palette,
                          std::vector<Rgb> colours);

private:
    void written(bool backwards) override;

    int palette_;
};

} // namespace dat
