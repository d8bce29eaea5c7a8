#include "SaveImage.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "host/DatError.h"
#include "image/ArchiveRewrite.h"

namespace dat {

std::string SaveTargetName(std::string_view text2) {
    std::string name(text2);
    if (name.size() == 4)
        name += ImageTag;
    return name;
}

bool SaveImage(Document& doc, FileChannel& archive, std::string_view text2, FileOps& ops) {
    if (!archive.isOpen())
        throw DatError("No archive is open: the image was not saved");
    const int target = FindLastEntry(doc, SaveTargetName(text2));
    if (target == 0)
        return false;
    if (!doc.SecondaryPixels.decoded())
        throw DatError(archive.path().filename().string() +
                       ": no image has been loaded into the second view; "
                       "nothing was written");
    ReplaceImageChunk(doc, archive, target, doc.SecondaryPixels, {}, ops);
    return true;
}

} // namespace dat
