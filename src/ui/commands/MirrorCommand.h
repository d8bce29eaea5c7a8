#pragma once

#include "ui/commands/ArchiveWriteCommand.h"

#include <vector>

namespace dat {

// "flip image": each of the entries mirrored; mirrored, when given, takes how many were.
class MirrorCommand : public ArchiveWriteCommand {
public:
    MirrorCommand(EditorDocument& document, std::vector<int> entries, int* mirrored);

private:
    void written(bool backwards) override;
};

} // namespace dat
