#pragma once

#include "archive/Document.h"
#include "host/FileChange.h"
#include "host/FileChannel.h"
#include "host/FileOps.h"

namespace dat {

// "Save Image": writes picture (the secondary view's) into the archive in place of image
// entry, through ReplaceImageChunk. Throws DatError, writing nothing, when no archive is
// open, no picture has been decoded, or the image cannot be replaced (see ReplaceImageChunk).
// With record, what the write did is added to it.
void SaveImage(Document& doc, FileChannel& archive, int entry, const PixelGrid& picture,
               FileOps& ops = RealFileOps(), FileChange* record = nullptr);

} // namespace dat
