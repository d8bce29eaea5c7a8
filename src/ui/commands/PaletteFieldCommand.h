#pragma once

#include "ui/commands/ArchiveWriteCommand.h"

#include <vector>

namespace dat {

// The palette list and "Change palette...": the palette fields of image entries name another
// palette, in one write. No picture's pixels change, so the views take the new colours
// without reading pictures again.
class PaletteFieldCommand : public ArchiveWriteCommand {
public:
    PaletteFieldCommand(EditorDocument& document, std::vector<int> entries, int palette);

private:
    void written(bool backwards) override;

    std::vector<int> entries_;
};

} // namespace dat
