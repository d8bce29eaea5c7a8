#pragma once

#include "ui/commands/ArchiveWriteCommand.h"

namespace dat {

// "Save Image": the secondary picture into an image entry. The picture counts as saved
// while the write stands, and as it was before while the write is undone.
class SaveImageCommand : public ArchiveWriteCommand {
public:
    SaveImageCommand(EditorDocument& document, int entry);

private:
    void written(bool backwards) override;

    int pictureSession_;
    int savedBefore_; // pixel steps applied when the picture was last saved ...
    int savedAfter_;  // ... and now
};

} // namespace dat
