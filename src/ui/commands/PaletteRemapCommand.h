#pragma once

#include "archive/PixelGrid.h"
#include "image/PaletteRemap.h"
#include "ui/commands/ArchiveWriteCommand.h"

#include <memory>

namespace dat {

// A palette's records put in another order and the pixels of every picture it draws
// mapped (see RemapPalette), in one rewrite. The secondary picture, when drawn with the
// palette, has its cells mapped with them, so that it keeps its look and its unsaved edits.
class PaletteRemapCommand : public ArchiveWriteCommand {
public:
    // outcome, when given, receives what the write did.
    PaletteRemapCommand(EditorDocument& document, const QString& text, const PaletteRemap& remap,
                        RemapOutcome* outcome);

private:
    PaletteRemapCommand(EditorDocument& document, const QString& text, const PaletteRemap& remap,
                        RemapOutcome* outcome, std::shared_ptr<RemapOutcome> made);
    void written(bool backwards) override;
    // Whether the secondary picture is one the remap is for: drawn with the palette, of the
    // session this step was made in, and not among the pictures left as they were.
    bool remapsSecondary() const;

    PaletteRemap remap_;
    std::shared_ptr<RemapOutcome> made_; // filled by the write
    int pictureSession_;
    std::optional<PixelGrid> secondaryBefore_; // its cells before the map, while mapped
};

} // namespace dat
