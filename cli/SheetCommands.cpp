// sheet-export, sheet-import: the pictures as one sprite sheet with an atlas, and back.
#include "ArchiveAccess.h"
#include "Commands.h"
#include "PictureImport.h"

#include "exchange/ImageFiles.h"
#include "exchange/PictureReplacements.h"
#include "exchange/SheetAtlas.h"
#include "exchange/SheetExport.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "bitmap/PaletteMatcher.h"
#include "host/DatError.h"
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

} // namespace

// Moves pictures between an archive and one PNG sheet, with an atlas that records where each
// picture's cell lies. Export turns the options into a zoom and sheet options, opens the archive
// read-only and leaves the drawing to ExportSheet. Import goes the other way: the atlas gives the
// cells, each is tied to an entry and a palette, the sheet is read once per palette, and CutCell
// shrinks each cell back to picture pixels. The results gather in one batch, applied only after
// the last cell is cut, so a cell that fails a check stops the import before any replacement is
// applied.
void RunSheetExport(const ParsedArguments& arguments, CommandStreams& streams) {
    const fs::path out = arguments.pathAt(1);
    if (PictureFormatOf(out) != PictureFormat::Png)
        throw UsageError("the sheet must end in .png: " + out.string());
    // The fallback is returned as it is, outside the range check, so it may be a value that the
    // option itself refuses.
    const auto number = [&](std::string_view option, int first, int last, int otherwise) {
        const auto text = arguments.value(option);
        return text ? ParseBoundedNumber(option, *text, first, last) : otherwise;
    };
    const int zoom = number("--zoom", 1, MaxZoom, 1);
    SheetOptions options;
    options.padding = number("--padding", 0, MaxSheetPadding, 0);
    // Typed values start at 1, so 0 reaches ExportSheet only when the option is absent.
    options.columns = number("--columns", 1, MaxEntryCount, 0);
    if (auto pattern = arguments.value("--only"))
        options.only = CompleteEntryName(*pattern);
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadOnly, streams.err);
    ExportSource source{archive.doc, archive.channel, archive.fileName, zoom, archive.shownPalette};
    const SheetExport written = ExportSheet(source, out, options);
    // A skipped picture does not fail the command. Warnings go to err, which leaves out with just
    // the two paths, sheet first.
    for (const std::string& reason : written.skipped)
        streams.err << "dat-tool: warning: " << reason << "; it is left out\n";
    streams.out << PrintableText(out.string()) << '\n' << PrintableText(written.atlas.string()) << '\n';
}

namespace {

// A cell of the atlas and the entry it goes back to.
struct CellTarget {
    // Points into the atlas's cells, so the atlas must outlive the target and its cells must not
    // move.
    const SheetCell* cell = nullptr;
    int entry = 0;
    int palette = 0; // its colours are matched to this palette
};

// The picture in cell, cut from the sheet read for its palette. Each picture pixel is a
// zoom x zoom square of the sheet, which must be of one index.
ImportedPicture CutCell(const ImportedPicture& sheet, const SheetCell& cell, int zoom,
                        const std::string& shown) {
    // Preconditions: the cell's sides are whole multiples of zoom, and the cell lies inside the
    // sheet. RunSheetImport sets up the first with its header check and the second with
    // sizedSheet.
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
    // With the error code passed in, a path that cannot be examined gives this same message
    // instead of a filesystem exception.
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
        const int entry = ManifestEntry(archive.doc, picture, used);
        if (entry == NoEntry)
            throw DatError(shownAtlas + ": the archive holds no entry " + name + "; nothing was written");
        // Must come before the header is read: the bytes of another kind of entry are no image
        // header.
        if (!IsImageEntryName(doc.EntryNames[entry]))
            throw DatError(shownAtlas + ": " + name + " is not an image (RLEi) entry; nothing was written");
        // insert reports false for an entry already taken by an earlier cell. Without this stop,
        // two pictures would compete for one entry.
        if (!used.insert(entry).second)
            throw DatError(shownAtlas + ": two cells stand for " + name + "; nothing was written");
        const ImageHeader header = ReadImageHeader(archive.channel, doc.IndexTable[entry].offset);
        // Multiplied in 64 bits so that a large zoom cannot overflow. A 40 x 30 image at zoom 2
        // needs a cell of exactly 80 x 60, which also makes CutCell's divisions come out even.
        if (int64_t{header.width} * zoom != picture.width || int64_t{header.height} * zoom != picture.height)
            throw DatError(shownAtlas + ": the cell of " + name + " is " + std::to_string(picture.width) +
                           " x " + std::to_string(picture.height) + " pixels, the image at zoom " +
                           std::to_string(zoom) + " is " + std::to_string(int64_t{header.width} * zoom) +
                           " x " + std::to_string(int64_t{header.height} * zoom) + "; nothing was written");
        // A cell that names no palette takes the one selected from the image's own header.
        const int palette = picture.palette.empty() ? SelectPalette(doc, header.palette, 0)
                                                    : ResolvePalette(archive, picture.palette);
        targets.push_back({&cell, entry, palette});
    }
    // Tests the cells of all palettes, not just the one being read. The sum is 64-bit, and
    // touching the edge is allowed: a cell at x 90, 20 wide, fits a sheet 110 wide but not one 109
    // wide.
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
    // These pointers stay good because targets is complete by now; adding to it later could move
    // its elements.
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
            // A picture the entry already shows is counted and kept out of the batch, so apply is
            // given no replacement for it.
            if (ShowsHeldPicture(archive.doc, archive.channel, target->entry, picture, colours, heldRows)) {
                ++unchanged;
                continue;
            }
            batch.add(target->entry,
                      sheetPath.string() + " at " + std::to_string(target->cell->x) + ", " +
                          std::to_string(target->cell->y),
                      std::move(picture));
        }
    }
    // Stays after the loop over palettes: applying inside it would change some entries before a
    // later palette's cells had been cut and checked.
    batch.apply(archive.doc, archive.channel);

    // Held back until apply has returned, so a failed import prints none of them. There is at most
    // one note for each palette.
    for (const std::string& note : colourNotes)
        ReportColourNote(note, streams.err);
    batch.report(doc, unchanged, streams.out);
    streams.out << '\n';
}

} // namespace dat::cli
