// thumbnail: a small picture of an archive for file managers (see dist/*.thumbnailer).
#include "ArchiveAccess.h"
#include "Commands.h"
#include "exchange/ExportedPictures.h"
#include "exchange/ImageFiles.h"

#include "archive/EntryLookup.h"
#include "host/DatError.h"
#include "host/KeptFile.h"
#include "host/OutputFiles.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/RowDecoder.h"
#include "image/ThumbnailFit.h"
#include "image/ZoomedRender.h"

#include <vector>

namespace dat::cli {

namespace {

// The largest thumbnail file managers ask for is 1024; a little room above it.
constexpr int MaxThumbnailSize = 4096;
// An archive of several pictures shows the first ones, two a row.
constexpr int ThumbnailPictures = 4;
constexpr int ThumbnailColumns = 2;

} // namespace

void RunThumbnail(const ParsedArguments& arguments, CommandStreams& streams) {
    const std::filesystem::path out = arguments.pathAt(1);
    const auto sizeText = arguments.value("--size");
    if (!sizeText)
        throw UsageError("--size N is needed: the largest side of the thumbnail");
    const int size = ParseBoundedNumber("--size", *sizeText, 1, MaxThumbnailSize);
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadOnly, streams.err);
    const Document& doc = archive.doc;

    // The first pictures an export would write; the others are passed over.
    std::vector<int> entries;
    for (int i = 0; i < doc.EntryCount && static_cast<int>(entries.size()) < ThumbnailPictures; ++i)
        if (IsImageEntryName(doc.EntryNames[i]) &&
            ExportSkipReason(doc, archive.channel, archive.zoom, i).empty())
            entries.push_back(i);
    if (entries.empty())
        throw DatError(archive.fileName + ": the archive holds no picture to draw; nothing was written");
    if (size < ThumbnailColumns)
        entries.erase(entries.begin() + 1, entries.end());

    const int columns = entries.size() == 1 ? 1 : ThumbnailColumns;
    const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
    const int cell = size / columns;
    const int canvasWidth = entries.size() == 1 ? 0 : columns * cell;
    const int canvasHeight = entries.size() == 1 ? 0 : rows * cell;
    std::vector<uint32_t> canvas(static_cast<size_t>(canvasWidth) * canvasHeight, ViewBackgroundArgb);
    ThumbnailSize shown{canvasWidth, canvasHeight};
    RowBuffer buffer;
    for (size_t k = 0; k < entries.size(); ++k) {
        const int32_t offset = doc.IndexTable[entries[k]].offset;
        const ImageHeader header = ReadImageHeader(archive.channel, offset);
        archive.shownPalette = SelectPalette(doc, header.palette, archive.shownPalette);
        const DecodedImage decoded = DecodeImage(archive.channel, offset, archive.shownPalette, &buffer);
        const PixelGrid& pixels = decoded.pixels;
        const ThumbnailSize fit = FitWithin(pixels.width(), pixels.height(), cell);
        if (entries.size() == 1) {
            shown = fit;
            canvas.assign(static_cast<size_t>(fit.width) * fit.height, ViewBackgroundArgb);
        }
        const Palette& colours = PaletteColours(doc, archive.shownPalette);
        // Centred in its cell; each pixel shows the picture pixel its centre falls on.
        const int left =
            static_cast<int>(k % columns) * cell + (entries.size() == 1 ? 0 : (cell - fit.width) / 2);
        const int top =
            static_cast<int>(k / columns) * cell + (entries.size() == 1 ? 0 : (cell - fit.height) / 2);
        for (int y = 0; y < fit.height; ++y) {
            const int pictureY = ThumbnailSourceCell(y, fit.height, pixels.height());
            uint32_t* row = canvas.data() + static_cast<size_t>(top + y) * shown.width + left;
            for (int x = 0; x < fit.width; ++x) {
                const int pictureX = ThumbnailSourceCell(x, fit.width, pixels.width());
                const size_t at = static_cast<size_t>(pictureY) * pixels.width() + pictureX;
                if (decoded.reached.empty() || decoded.reached[at] != 0)
                    row[x] = ArgbColour(colours[pixels.at(pictureX + 1, pictureY + 1)]);
            }
        }
    }
    // Always a PNG, whatever the name: file managers give a scratch name of their own.
    OutputFileSet files;
    files.keep(KeptFileOf(archive.channel));
    files.add(out, EncodeColourPicture(PictureFormat::Png, shown.width, shown.height, canvas));
    files.commit();
}

} // namespace dat::cli
