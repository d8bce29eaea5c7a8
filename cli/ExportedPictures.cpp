/*
 * Decides from an image's header, and from the bytes the file holds, whether an export can write
 * the picture. Both functions read the header anew on each call and keep nothing between calls.
 */
#include "ExportedPictures.h"

#include "host/DatError.h"
#include "image/ChunkCoverage.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"

#include <optional>

namespace dat::cli {

bool HasPixels(const OpenedArchive& archive, int entry) {
    const ImageHeader header = ReadImageHeader(archive.channel, archive.doc.IndexTable[entry].offset);
    return header.width > 0 && header.height > 0;
}

// The first reason found wins, so a picture without pixels never reaches the size or coverage
// checks.
std::string ExportSkipReason(const OpenedArchive& archive, int entry) {
    const int64_t offset = archive.doc.IndexTable[entry].offset;
    const ImageHeader header = ReadImageHeader(archive.channel, offset);
    const std::string name = PrintableText(archive.doc.EntryNames[entry]);
    if (header.width == 0 || header.height == 0)
        return name + " has no pixels";
    // CheckViewSize refuses by throwing; its message becomes the reason, so one oversized picture
    // does not end the whole export.
    try {
        CheckViewSize(name, header.width, header.height, archive.zoom);
    } catch (const DatError& error) {
        return error.what();
    }
    if (std::optional<std::string> reason = UncoveredPictureReason(archive.doc, archive.channel, entry, name))
        return *reason;
    return {};
}

} // namespace dat::cli
