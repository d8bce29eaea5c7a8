/*
 * Packs an archive's chosen pictures into one PNG and records in a JSON atlas where each cell
 * lies. ExportSheet has PicturesForSheet pick the pictures and settle their palettes, lays out the
 * cells from the header sizes alone, and only then decodes the pixels, one picture at a time, into
 * a single buffer as large as the sheet. Whether that buffer holds palette indexes or colours is
 * decided once, from the palettes picked. The output set gets the two files last, after the whole
 * sheet has been drawn in memory.
 */
#include "exchange/SheetExport.h"

#include "exchange/ExchangeText.h"
#include "exchange/ExportedPictures.h"
#include "exchange/ImageFiles.h"
#include "exchange/SheetAtlas.h"

#include "archive/EntryLookup.h"
#include "archive/NamePattern.h"
#include "bitmap/SheetLayout.h"
#include "host/DatError.h"
#include "host/KeptFile.h"
#include "host/OutputFiles.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/RowDecoder.h"
#include "image/ZoomedRender.h"

#include <algorithm>

namespace dat {

namespace {

namespace fs = std::filesystem;

// One picture going on the sheet: its entry, size and the palette it is drawn with.
struct SheetPicture {
    int entry = 0;
    SheetSize size;
    int16_t palette = 0;
};

// The pictures the sheet takes, in index order, each palette chosen as the primary view
// chooses it (the one drawn last carries over); those an export leaves out are named in
// skipped.
std::vector<SheetPicture> PicturesForSheet(ExportSource& source, const std::optional<std::string>& only,
                                           std::vector<std::string>& skipped) {
    const Document& doc = source.doc;
    std::vector<SheetPicture> pictures;
    bool matched = false;
    for (int i = 0; i < doc.EntryCount; ++i) {
        // An entry that is no picture never counts as a match, so a pattern that finds only such
        // entries ends in the "no picture matches" error.
        if (!IsImageEntryName(doc.EntryNames[i]) || (only && !MatchesNamePattern(*only, doc.EntryNames[i])))
            continue;
        // Set before the skip test: a pattern whose pictures are all left out then fails with the
        // first skip reason instead of "no picture matches".
        matched = true;
        if (std::string reason = ExportSkipReason(doc, source.channel, source.zoom, i); !reason.empty()) {
            skipped.push_back(std::move(reason));
            continue;
        }
        const ImageHeader header = ReadImageHeader(source.channel, doc.IndexTable[i].offset);
        // The choice is written back to source, so each picture's palette can depend on the one
        // before it and the caller sees the last one afterwards. Pictures left out above do not
        // change it.
        source.shownPalette = SelectPalette(doc, header.palette, source.shownPalette);
        pictures.push_back({i, {header.width, header.height}, source.shownPalette});
    }
    if (only && !matched)
        throw DatError(source.fileName + ": no picture matches \"" + PrintableText(*only) + "\"");
    // Past this check the list holds at least one picture, which ExportSheet needs for its calls
    // to pictures.front().
    if (pictures.empty())
        throw DatError(source.fileName + ": no picture goes on the sheet" +
                       (skipped.empty() ? std::string() : " (" + skipped.front() + ")") +
                       "; nothing was written");
    return pictures;
}

// A number outside the document's palettes gives an empty name instead of reading past the list.
std::string PaletteName(const Document& doc, int palette) {
    return palette >= 0 && palette < doc.PaletteCount ? doc.PaletteNames[static_cast<size_t>(palette)]
                                                      : std::string();
}

} // namespace

SheetExport ExportSheet(ExportSource& source, const fs::path& out, const SheetOptions& options) {
    const fs::path atlasPath = AtlasPathOf(out);
    const int zoom = source.zoom;
    const Document& doc = source.doc;
    std::vector<std::string> skipped;
    const std::vector<SheetPicture> pictures = PicturesForSheet(source, options.only, skipped);
    std::vector<SheetSize> sizes;
    sizes.reserve(pictures.size());
    for (const SheetPicture& picture : pictures)
        sizes.push_back(picture.size);
    // The lambda lets layout be const while a layout error is still caught and given the archive's
    // name.
    const SheetLayout layout = [&] {
        try {
            return LayOutSheet(sizes,
                               options.columns > 0 ? options.columns
                                                   : DefaultSheetColumns(static_cast<int>(sizes.size())),
                               options.padding, zoom);
        } catch (const DatError& error) {
            throw DatError(source.fileName + ": " + error.what() + "; nothing was written");
        }
    }();
    // Palettes 2, 2, 2 give an indexed sheet; 2, 2, 3 give a colour one. A single picture is
    // always indexed.
    const bool indexed = std::all_of(pictures.begin(), pictures.end(), [&](const SheetPicture& p) {
        return p.palette == pictures.front().palette;
    });

    // Indexes where the pictures share a palette (pixels no code reaches and the space
    // between cells are 0), else colours (those are the view's background).
    const size_t sheetWidth = static_cast<size_t>(layout.width);
    // Both factors are widened first, so the product is not worked out in int.
    const size_t sheetPixels = sheetWidth * static_cast<size_t>(layout.height);
    // Only the buffer in use gets its full size; the other stays empty.
    std::vector<uint8_t> indexes(indexed ? sheetPixels : 0);
    std::vector<uint32_t> colours(indexed ? 0 : sheetPixels, ViewBackgroundArgb);
    SheetAtlas atlas;
    atlas.sheet = out.filename().string();
    atlas.zoom = zoom;
    atlas.indexed = indexed;
    atlas.width = layout.width;
    atlas.height = layout.height;
    RowBuffer rows;
    for (size_t k = 0; k < pictures.size(); ++k) {
        const SheetPicture& picture = pictures[k];
        // Places come in the order of sizes, which is that of pictures, so k serves both.
        const SheetPlace& place = layout.places[k];
        const DecodedImage decoded =
            DecodeImage(source.channel, doc.IndexTable[picture.entry].offset, picture.palette, &rows);
        const PixelGrid& pixels = decoded.pixels;
        if (indexed) {
            for (int y = 0; y < pixels.height() * zoom; ++y) {
                // On a sheet 100 wide, row 3 of a cell at (10, 20) starts at 23 * 100 + 10 = 2310.
                uint8_t* row = indexes.data() + (static_cast<size_t>(place.y + y)) * sheetWidth + place.x;
                // Each pixel is repeated zoom times both ways, and the grid counts from 1: at zoom
                // 3, x 0 to 2 read column 1 and x 3 to 5 read column 2.
                for (int x = 0; x < pixels.width() * zoom; ++x)
                    row[x] = pixels.at(x / zoom + 1, y / zoom + 1);
            }
        } else {
            // The sheet's width is passed as the stride, so each row of the picture lands one
            // sheet row below the last.
            RenderZoomedInto(pixels, decoded.reached, PaletteColours(doc, picture.palette), zoom,
                             ViewBackgroundArgb,
                             colours.data() + static_cast<size_t>(place.y) * sheetWidth + place.x,
                             static_cast<ptrdiff_t>(sheetWidth));
        }
        SheetCell cell;
        // Entries count from 0 here but from 1 in the atlas.
        cell.picture.number = picture.entry + 1;
        cell.picture.name = doc.EntryNames[picture.entry];
        cell.picture.palette = PaletteName(doc, picture.palette);
        // The atlas gives the size as drawn: a picture 32 wide at zoom 2 is recorded as 64.
        cell.picture.width = picture.size.width * zoom;
        cell.picture.height = picture.size.height * zoom;
        for (size_t f = 0; f < 4; ++f)
            cell.picture.flags[f] = decoded.header.flags[f];
        cell.x = place.x;
        cell.y = place.y;
        atlas.cells.push_back(std::move(cell));
    }

    OutputFileSet files;
    files.keep(KeptFileOf(source.channel));
    // The first picture's palette serves the whole sheet, since indexed means they all share it.
    files.add(out, indexed ? EncodeIndexedPicture(PictureFormat::Png, layout.width, layout.height, indexes,
                                                  PaletteColours(doc, pictures.front().palette))
                           : EncodeColourPicture(PictureFormat::Png, layout.width, layout.height, colours));
    files.add(atlasPath, AtlasText(source.fileName, atlas));
    files.commit();
    return {atlasPath, std::move(skipped)};
}

} // namespace dat
