#pragma once

#include "ui/commands/ArchiveWriteCommand.h"

namespace dat {

// The palette list: an image entry's palette field names another palette. No picture's
// pixels change, so the views take the new colours without reading pictures again.
class PaletteFieldCommand : public ArchiveWriteCommand {
public:
    PaletteFieldCommand(EditorDocument& document, int entry, int palette);

private:
    void written(bool backwards) override;

    int entry_;
};

} // namespace dat
