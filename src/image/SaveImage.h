#pragma once

#include "archive/Document.h"
#include "host/FileChannel.h"
#include "host/FileOps.h"

namespace dat {

// "Save Image": writes picture (the secondary view's) into the archive in place of image
// entry, through ReplaceImageChunk. Throws DatError, writing nothing, when no archive is
// open, no picture has been decoded, or the image cannot be replaced (see ReplaceImageChunk).
void SaveImage(Document& doc, FileChannel& archive, int entry, const PixelGrid& picture,
               FileOps& ops = RealFileOps());

} // namespace dat
