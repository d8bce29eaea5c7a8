#pragma once

#include "archive/Document.h"
#include "ui/commands/ArchiveWriteCommand.h"

#include <filesystem>
#include <string>

namespace dat {

// "Replace Image with bmp": a picture file (see ReplaceWithPicture) into an image entry.
// colourNote, when given, takes the line on indexes matched by colour; replaced, when
// given, whether the entry was an image to replace.
class ReplaceFromBitmapCommand : public ArchiveWriteCommand {
public:
    ReplaceFromBitmapCommand(EditorDocument& document, int entry, const std::filesystem::path& bitmap,
                             const Palette& palette, std::string* colourNote, bool* replaced);

private:
    void written(bool backwards) override;
};

} // namespace dat
