/*
 * Puts the pixels of a picture file in the place of one image of the open archive.
 * ReplaceWithPicture first settles whether the call can go ahead, then reads the target's header,
 * the picture, and through ContentOfPicture the grid and row records that ReplaceImageChunk
 * stores. That order matters: the steps that can refuse the picture run before the one that is
 * handed content to write.
 */
#include "bitmap/PictureReplacement.h"

#include "archive/EntryLookup.h"
#include "bitmap/BitmapImport.h"
#include "host/DatError.h"
#include "image/ArchiveRewrite.h"
#include "image/ImageHeader.h"

#include <cstring>

namespace dat {

PictureContent ContentOfPicture(const PictureIndexes& picture) {
    // The indexes are laid out row by row as the grid holds its cells.
    PictureContent content{PixelGrid(picture.width, picture.height, 0, std::vector<uint8_t>(picture.indexes)),
                           {}};
    content.grid.markDecoded();
    if (picture.origin == PictureOrigin::Bitmap24)
        content.rowRecords = EncodeBitmapRows(picture.indexes, picture.width, picture.height);
    return content;
}

bool ReplaceWithPicture(Document& doc, FileChannel& archive, int entry, const std::filesystem::path& path,
                        const Palette& palette, std::string* colourNote, FileChange* record) {
    if (path.empty())
        throw DatError(
            "No bitmap has been chosen: choose one with \"Open Bitmap\" first; nothing was written");
    if (!archive.isOpen())
        throw DatError("No archive is open: open one with \"Open DAT file\" first; nothing was written");
    // The range tests stand before the name test because || stops at the first true one, so
    // EntryNames is indexed only with an entry inside it.
    if (entry < 0 || entry >= doc.EntryCount || static_cast<size_t>(entry) >= doc.EntryNames.size() ||
        !IsImageEntryName(doc.EntryNames[static_cast<size_t>(entry)]))
        return false;
    // Read ahead of the picture because the size test below compares against this header.
    const ImageHeader header = ReadImageHeader(archive, doc.IndexTable[static_cast<size_t>(entry)].offset);
    PictureReadOptions options;
    // Both sides must match, not just the area: a 64 x 32 picture is refused for a 32 x 64 image.
    // The exception leaves ReadPictureIndexes and this function before ReplaceImageChunk is
    // reached. The lambda holds references to locals, so it must not outlive this call.
    options.sized = [&](int width, int height) {
        if (width != header.width || height != header.height)
            throw DatError(path.filename().string() + ": the picture is " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels, but the image " +
                           PrintableName(doc.EntryNames[static_cast<size_t>(entry)]) + " is " +
                           std::to_string(header.width) + " x " + std::to_string(header.height) +
                           "; nothing was written");
    };
    const PictureIndexes picture = ReadPictureIndexes(path, palette, options);
    const PictureContent content = ContentOfPicture(picture);
    ReplaceImageChunk(doc, archive, entry, content.grid, content.rowRecords, RealFileOps(), record);
    // Set only once the replacement has returned, so a call that throws or returns false leaves
    // the caller's text as it was.
    if (colourNote)
        *colourNote = IndexMatchNote(path, picture);
    return true;
}

} // namespace dat
