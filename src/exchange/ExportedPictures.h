#pragma once

#include "exchange/ExportSource.h"
#include "exchange/ImageFiles.h"

#include "image/RowDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dat {

// Which pictures an export writes. export-all and collage leave the others out, and
// import-all numbers a name met again ("-2", "-3", ...) over the same pictures that
// export-all wrote, so that each file goes back to the picture it came from.

// Whether image entry's header gives it pixels (a width and a height above 0).
bool HasPixels(const Document& doc, const FileChannel& channel, int entry);

// Why an export leaves image entry out at zoom, judged from its header and the bytes the
// file holds before anything is decoded; empty when it is written.
std::string ExportSkipReason(const Document& doc, const FileChannel& channel, int zoom, int entry);

// One entry as the primary view shows it at the source's zoom: 0xAARRGGBB, rows packed.
struct DrawnImage {
    int width = 0; // zoomed
    int height = 0;
    std::vector<uint32_t> argb;
};

// A batch passes one rows buffer for all its pictures (see RowBuffer).
DrawnImage DrawEntry(ExportSource& source, int entry, RowBuffer* rows = nullptr);

// The entry as a picture file: drawn in colour, or as its palette indexes with the image's
// palette as the colour table. Throws DatError for an entry without pixels.
std::string EntryPicture(ExportSource& source, int entry, PictureFormat format, bool indexed,
                         RowBuffer* rows = nullptr);

} // namespace dat
