// sheet-export, sheet-import: the pictures as one sprite sheet with an atlas, and back.
#include "ArchiveAccess.h"
#include "Commands.h"
#include "ExportedPictures.h"
#include "ImageFiles.h"
#include "PictureImport.h"
#include "PictureReplacements.h"
#include "SheetAtlas.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/NamePattern.h"
#include "bitmap/PaletteMatcher.h"
#include "bitmap/SheetLayout.h"
#include "host/DatError.h"
#include "host/KeptFile.h"
#include "host/OutputFiles.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/RowDecoder.h"
#include "image/ZoomedRender.h"

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <system_error>

namespace dat::cli {

namespace {

namespace fs = std::filesystem;

// Wide enough for any sheet a picture can hold; more is a typing slip.
constexpr int MaxSheetPadding = 1024;

// One picture going on the sheet: its entry, size and the palette it is drawn with.
struct SheetPicture {
    int entry = 0;
    SheetSize size;
    int16_t palette = 0;
};

// The pictures the sheet takes, in index order, each palette chosen as the primary view
// chooses it (the one drawn last carries over); those an export leaves out are named in
// skipped.
std::vector<SheetPicture> PicturesForSheet(OpenedArchive& archive, const std::optional<std::string>& only,
                                           std::vector<std::string>& skipped) {
    const Document& doc = archive.doc;
    std::vector<SheetPicture> pictures;
    bool matched = false;
    for (int i = 0; i < doc.EntryCount; ++i) {
        if (!IsImageEntryName(doc.EntryNames[i]) || (only && !MatchesNamePattern(*only, doc.EntryNames[i])))
            continue;
        matched = true;
        if (std::string reason = ExportSkipReason(archive, i); !reason.empty()) {
            skipped.push_back(std::move(reason));
            continue;
        }
        const ImageHeader header = ReadImageHeader(archive.channel, doc.IndexTable[i].offset);
        archive.shownPalette = SelectPalette(doc, header.palette, archive.shownPalette);
        pictures.push_back({i, {header.width, header.height}, archive.shownPalette});
    }
    if (only && !matched)
        throw DatError(archive.fileName + ": no picture matches \"" + PrintableText(*only) + "\"");
    if (pictures.empty())
        throw DatError(archive.fileName + ": no picture goes on the sheet" +
                       (skipped.empty() ? std::string() : " (" + skipped.front() + ")") +
                       "; nothing was written");
    return pictures;
}

std::string PaletteName(const Document& doc, int palette) {
    return palette >= 0 && palette < doc.PaletteCount ? doc.PaletteNames[static_cast<size_t>(palette)]
                                                      : std::string();
}

} // namespace

void RunSheetExport(const ParsedArguments& arguments, CommandStreams& streams) {
    const fs::path out = arguments.pathAt(1);
    if (PictureFormatOf(out) != PictureFormat::Png)
        throw UsageError("the sheet must end in .png: " + out.string());
    const fs::path atlasPath = AtlasPathOf(out);
    const auto number = [&](std::string_view option, int first, int last, int otherwise) {
        const auto text = arguments.value(option);
        return text ? ParseBoundedNumber(option, *text, first, last) : otherwise;
    };
    const int zoom = number("--zoom", 1, MaxZoom, 1);
    const int padding = number("--padding", 0, MaxSheetPadding, 0);
    const int columns = number("--columns", 1, MaxEntryCount, 0); // 0: as near a square as can be;
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadOnly, streams.err);
    archive.zoom = zoom;
    const Document& doc = archive.doc;
    std::optional<std::string> only;
    if (auto pattern = arguments.value("--only"))
        only = CompleteEntryName(*pattern);

    std::vector<std::string> skipped;
    const std::vector<SheetPicture> pictures = PicturesForSheet(archive, only, skipped);
    std::vector<SheetSize> sizes;
    sizes.reserve(pictures.size());
    for (const SheetPicture& picture : pictures)
        sizes.push_back(picture.size);
    const SheetLayout layout = [&] {
        try {
            return LayOutSheet(sizes,
                               columns > 0 ? columns : DefaultSheetColumns(static_cast<int>(sizes.size())),
                               padding, zoom);
        } catch (const DatError& error) {
            throw DatError(archive.fileName + ": " + error.what() + "; nothing was written");
        }
    }();
    const bool indexed = std::all_of(pictures.begin(), pictures.end(), [&](const SheetPicture& p) {
        return p.palette == pictures.front().palette;
    });

    // Indexes where the pictures share a palette (pixels no code reaches and the space
    // between cells are 0), else colours (those are the view's background).
    const size_t sheetWidth = static_cast<size_t>(layout.width);
    const size_t sheetPixels = sheetWidth * static_cast<size_t>(layout.height);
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
        const SheetPlace& place = layout.places[k];
        const DecodedImage decoded =
            DecodeImage(archive.channel, doc.IndexTable[picture.entry].offset, picture.palette, &rows);
        const PixelGrid& pixels = decoded.pixels;
        if (indexed) {
            for (int y = 0; y < pixels.height() * zoom; ++y) {
                uint8_t* row = indexes.data() + (static_cast<size_t>(place.y + y)) * sheetWidth + place.x;
                for (int x = 0; x < pixels.width() * zoom; ++x)
                    row[x] = pixels.at(x / zoom + 1, y / zoom + 1);
            }
        } else {
            RenderZoomedInto(pixels, decoded.reached, PaletteColours(doc, picture.palette), zoom,
                             ViewBackgroundArgb,
                             colours.data() + static_cast<size_t>(place.y) * sheetWidth + place.x,
                             static_cast<ptrdiff_t>(sheetWidth));
        }
        SheetCell cell;
        cell.picture.number = picture.entry + 1;
        cell.picture.name = doc.EntryNames[picture.entry];
        cell.picture.palette = PaletteName(doc, picture.palette);
        cell.picture.width = picture.size.width * zoom;
        cell.picture.height = picture.size.height * zoom;
        for (size_t f = 0; f < 4; ++f)
            cell.picture.flags[f] = decoded.header.flags[f];
        cell.x = place.x;
        cell.y = place.y;
        atlas.cells.push_back(std::move(cell));
    }

    OutputFileSet files;
    files.keep(KeptFileOf(archive.channel));
    files.add(out, indexed ? EncodeIndexedPicture(PictureFormat::Png, layout.width, layout.height, indexes,
                                                  PaletteColours(doc, pictures.front().palette))
                           : EncodeColourPicture(PictureFormat::Png, layout.width, layout.height, colours));
    files.add(atlasPath, AtlasText(archive.fileName, atlas));
    files.commit();
    for (const std::string& reason : skipped)
        streams.err << "dat-tool: warning: " << reason << "; it is left out\n";
    streams.out << PrintableText(out.string()) << '\n' << PrintableText(atlasPath.string()) << '\n';
}

namespace {

// A cell of the atlas and the entry it goes back to.
struct CellTarget {
    const SheetCell* cell = nullptr;
    int entry = 0;
    int palette = 0; // its colours are matched to this palette
};

// The picture in cell, cut from the sheet read for its palette. Each picture pixel is a
// zoom x zoom square of the sheet, which must be of one index.
ImportedPicture CutCell(const ImportedPicture& sheet, const SheetCell& cell, int zoom,
                        const std::string& shown) {
    ImportedPicture picture;
    picture.width = cell.picture.width / zoom;
    picture.height = cell.picture.height / zoom;
    picture.matched = sheet.matched;
    picture.bitmap24 = sheet.bitmap24;
    picture.indexes.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    const auto sheetWidth = static_cast<size_t>(sheet.width);
    for (int y = 0; y < cell.picture.height; ++y) {
        const uint8_t* row = sheet.indexes.data() + static_cast<size_t>(cell.y + y) * sheetWidth + cell.x;
        for (int x = 0; x < cell.picture.width; ++x) {
            uint8_t& pixel = picture.indexes[static_cast<size_t>(y / zoom) * picture.width + x / zoom];
            if (x % zoom == 0 && y % zoom == 0)
                pixel = row[x];
            else if (row[x] != pixel)
                throw DatError(shown + ": the sheet is drawn at zoom " + std::to_string(zoom) +
                               ", but pixel " + std::to_string(x / zoom + 1) + ", " +
                               std::to_string(y / zoom + 1) + " of " + PrintableText(cell.picture.name) +
                               " is not one colour; nothing was written");
        }
    }
    return picture;
}

} // namespace

void RunSheetImport(const ParsedArguments& arguments, CommandStreams& streams) {
    const fs::path sheetPath = arguments.pathAt(1);
    const fs::path atlasPath = arguments.positional.size() > 2 ? arguments.pathAt(2) : AtlasPathOf(sheetPath);
    const std::string shownSheet = PrintableText(sheetPath.string());
    const std::string shownAtlas = PrintableText(atlasPath.string());
    // The atlas is read before the archive's write lock is taken, as import-all's manifest is.
    std::error_code error;
    if (!fs::exists(atlasPath, error))
        throw DatError(shownAtlas + ": no such atlas (sheet-export writes it beside the sheet)");
    const SheetAtlas atlas = ReadAtlasFile(atlasPath, shownAtlas);
    const int zoom = atlas.zoom;
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const Document& doc = archive.doc;

    // Each cell's entry, its size checked against the image's header at the sheet's zoom.
    std::vector<CellTarget> targets;
    std::set<int> used;
    for (const SheetCell& cell : atlas.cells) {
        const ManifestPicture& picture = cell.picture;
        const std::string name = PrintableText(picture.name);
        const int entry = ManifestEntry(archive, picture, used);
        if (entry == NoEntry)
            throw DatError(shownAtlas + ": the archive holds no entry " + name + "; nothing was written");
        if (!IsImageEntryName(doc.EntryNames[entry]))
            throw DatError(shownAtlas + ": " + name + " is not an image (RLEi) entry; nothing was written");
        if (!used.insert(entry).second)
            throw DatError(shownAtlas + ": two cells stand for " + name + "; nothing was written");
        const ImageHeader header = ReadImageHeader(archive.channel, doc.IndexTable[entry].offset);
        if (int64_t{header.width} * zoom != picture.width || int64_t{header.height} * zoom != picture.height)
            throw DatError(shownAtlas + ": the cell of " + name + " is " + std::to_string(picture.width) +
                           " x " + std::to_string(picture.height) + " pixels, the image at zoom " +
                           std::to_string(zoom) + " is " + std::to_string(int64_t{header.width} * zoom) +
                           " x " + std::to_string(int64_t{header.height} * zoom) + "; nothing was written");
        const int palette = picture.palette.empty() ? SelectPalette(doc, header.palette, 0)
                                                    : ResolvePalette(archive, picture.palette);
        targets.push_back({&cell, entry, palette});
    }
    const auto sizedSheet = [&](int width, int height) {
        for (const CellTarget& target : targets) {
            const SheetCell& cell = *target.cell;
            if (int64_t{cell.x} + cell.picture.width > width ||
                int64_t{cell.y} + cell.picture.height > height)
                throw DatError(shownSheet + ": the sheet is " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels, the cell of " +
                               PrintableText(cell.picture.name) + " lies outside it; nothing was written");
        }
    };

    // The sheet is read once for each palette its cells are matched to (as import reads a
    // file for the image's palette), and those cells are cut from it.
    std::map<int, std::vector<const CellTarget*>> byPalette;
    for (const CellTarget& target : targets)
        byPalette[target.palette].push_back(&target);
    PictureReplacements batch;
    std::vector<std::string> colourNotes;
    int unchanged = 0;
    RowBuffer heldRows;
    for (const auto& [palette, cells] : byPalette) {
        const Palette& colours = PaletteColours(doc, palette);
        PaletteMatcher matcher(colours);
        const ImportedPicture sheet = ReadPictureForImport(
            sheetPath, [&] { return colours; }, sizedSheet, {}, &matcher);
        if (!sheet.colourNote.empty())
            colourNotes.push_back(sheet.colourNote);
        for (const CellTarget* target : cells) {
            ImportedPicture picture = CutCell(sheet, *target->cell, zoom, shownSheet);
            if (ShowsHeldPicture(archive, target->entry, picture, colours, heldRows)) {
                ++unchanged;
                continue;
            }
            batch.add(target->entry,
                      sheetPath.string() + " at " + std::to_string(target->cell->x) + ", " +
                          std::to_string(target->cell->y),
                      std::move(picture));
        }
    }
    batch.apply(archive);

    for (const std::string& note : colourNotes)
        ReportColourNote(note, streams.err);
    batch.report(doc, unchanged, streams.out);
    streams.out << '\n';
}

} // namespace dat::cli
