/*
 * Decides whether an image entry can be exported and turns it into a picture file.
 * ExportSkipReason judges without decoding; EntryPicture decodes and encodes, in colour through
 * DrawEntry or as palette indexes straight from the grid. Both ways go through DecodeEntry, which
 * keeps the source's shown palette up to date.
 */
#include "exchange/ExportedPictures.h"

#include "exchange/ExchangeText.h"

#include "host/DatError.h"
#include "image/ChunkCoverage.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/ZoomedRender.h"

#include <optional>

namespace dat {

bool HasPixels(const Document& doc, const FileChannel& channel, int entry) {
    const ImageHeader header = ReadImageHeader(channel, doc.IndexTable[entry].offset);
    return header.width > 0 && header.height > 0;
}

// The checks run in order: no area, too large to show at this zoom, then bytes the file does not
// hold. The first that fails gives the reason.
std::string ExportSkipReason(const Document& doc, const FileChannel& channel, int zoom, int entry) {
    const int64_t offset = doc.IndexTable[entry].offset;
    const ImageHeader header = ReadImageHeader(channel, offset);
    const std::string name = PrintableText(doc.EntryNames[entry]);
    if (header.width == 0 || header.height == 0)
        return name + " has no pixels";
    try {
        CheckViewSize(name, header.width, header.height, zoom);
    } catch (const DatError& error) {
        // The size check reports by throwing; here its message becomes the reason, so a batch can
        // go on.
        return error.what();
    }
    if (std::optional<std::string> reason = UncoveredPictureReason(doc, channel, entry, name))
        return *reason;
    return {};
}

namespace {

// The shown palette goes in as the one to fall back on and comes back as the one used, so drawing
// the same entries in another order can give other colours.
ShownImage DecodeEntry(ExportSource& source, int entry, RowBuffer* rows) {
    ShownImage shown = DecodeForView(source.doc, source.channel, source.doc.IndexTable[entry].offset,
                                     source.zoom, source.shownPalette, rows);
    source.shownPalette = shown.palette;
    return shown;
}

} // namespace

DrawnImage DrawEntry(ExportSource& source, int entry, RowBuffer* rows) {
    ShownImage shown = DecodeEntry(source, entry, rows);
    const PixelGrid& pixels = shown.image.pixels;
    const int zoom = source.zoom;
    // The grid has the image's own size: 20 x 10 at zoom 3 is returned as 60 x 30.
    return {pixels.width() * zoom, pixels.height() * zoom,
            RenderZoomed(pixels, shown.image.reached, PaletteColours(source.doc, pixels.paletteNumber()),
                         zoom, ViewBackgroundArgb)};
}

std::string EntryPicture(ExportSource& source, int entry, PictureFormat format, bool indexed,
                         RowBuffer* rows) {
    // Tested before decoding, so a refused entry leaves the shown palette as it was.
    if (!HasPixels(source.doc, source.channel, entry))
        throw DatError(source.fileName + ": " + PrintableText(source.doc.EntryNames[entry]) +
                       " has no pixels: there is no picture to write");
    if (!indexed) {
        DrawnImage drawn = DrawEntry(source, entry, rows);
        return EncodeColourPicture(format, drawn.width, drawn.height, drawn.argb);
    }
    const ShownImage shown = DecodeEntry(source, entry, rows);
    const PixelGrid& pixels = shown.image.pixels;
    return EncodeIndexedGrid(format, pixels, PaletteColours(source.doc, pixels.paletteNumber()), source.zoom);
}

} // namespace dat
