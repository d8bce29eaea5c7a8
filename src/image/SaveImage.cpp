/*
 * Checks that there is an archive to write to and a picture to write, then leaves the whole write
 * to ReplaceImageChunk.
 */
#include "SaveImage.h"

#include "host/DatError.h"
#include "image/ArchiveRewrite.h"

namespace dat {

void SaveImage(Document& doc, FileChannel& archive, int entry, const PixelGrid& picture, FileOps& ops,
               FileChange* record) {
    if (!archive.isOpen())
        throw DatError("No archive is open: the image was not saved");
    // Tested second, so the message can name the open archive.
    if (!picture.decoded())
        throw DatError(archive.path().filename().string() +
                       ": no image has been loaded into the second view; "
                       "nothing was written");
    ReplaceImageChunk(doc, archive, entry, picture, {}, ops, record);
}

} // namespace dat
