#pragma once

#include "exchange/PictureReplacements.h"
#include "ui/commands/ArchiveWriteCommand.h"

namespace dat {

// "Import all...": pictures read back from files, all put into the archive in one rewrite.
class ReplacePicturesCommand : public ArchiveWriteCommand {
public:
    ReplacePicturesCommand(EditorDocument& document, const QString& text, PictureReplacements pictures);

private:
    void written(bool backwards) override;
};

} // namespace dat
