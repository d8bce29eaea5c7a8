/*
 * Puts a palette's colour records in a new order and maps the pixels of its pictures, handing both
 * to ApplyArchiveEdits as one set of edits. All decoding, mapping and refusing happens in memory
 * before that call, so a refusal on the way leaves the archive as it was. FreedByMerge is for
 * afterwards: it combines the merge map with the pixel counts that RemapPalette gathered from the
 * pictures it left alone.
 */
#include "PaletteRemap.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/PaletteRewrite.h"
#include "host/DatError.h"
#include "image/ArchiveEdit.h"
#include "image/PalettePictures.h"
#include "image/PaletteUsage.h"

#include <algorithm>

namespace dat {

namespace {

constexpr const char* NothingWritten = "; nothing was written";
constexpr size_t PicturesNamed = 8; // in a refusal; the rest are counted

// Only indexes with pixels matter: a map that just sends 9 to 4 changes nothing in a picture
// without a pixel of 9.
bool MapChangesAny(const IndexMap& map, const IndexCounts& used) {
    for (size_t i = 0; i < used.size(); ++i)
        if (used[i] > 0 && map[i] != i)
            return true;
    return false;
}

// Each pixel is looked up once by its old value, so swaps work: with map[3] = 5 and map[5] = 3, a
// 3 becomes 5 and is not turned back. Grid rows count from 1.
void MapPixels(PixelGrid& grid, const IndexMap& map) {
    for (int y = 1; y <= grid.height(); ++y) {
        uint8_t* row = grid.row(y);
        std::transform(row, row + grid.width(), row, [&](uint8_t value) { return map[value]; });
    }
}

// Three pictures read "a, b and c"; ten read as eight names parted by commas, then " and 2 more".
// The caller adds the file name in front and the note that nothing was written behind.
std::string RefusalOfInexact(const Document& doc, const std::vector<PictureLeft>& left,
                             const std::string& remedy) {
    std::string named;
    for (size_t i = 0; i < left.size() && i < PicturesNamed; ++i) {
        if (i > 0)
            named += i + 1 == left.size() ? " and " : ", ";
        named +=
            PrintableName(doc.EntryNames[static_cast<size_t>(left[i].entry)]) + " (" + left[i].fault + ")";
    }
    if (left.size() > PicturesNamed)
        named += " and " + std::to_string(left.size() - PicturesNamed) + " more";
    return named + (left.size() == 1 ? " cannot" : " cannot all") + " be remapped exactly" +
           (remedy.empty() ? "" : "; " + remedy);
}

} // namespace

RemapOutcome RemapPalette(Document& doc, FileChannel& archive, const PaletteRemap& remap, FileOps& ops,
                          FileChange* record) {
    const std::string fileName = archive.path().filename().string();
    const int paletteEntry = remap.palette >= 0 && remap.palette < doc.PaletteCount
                                 ? PaletteEntryNumber(doc, remap.palette)
                                 : NoEntry;
    if (paletteEntry == NoEntry)
        throw DatError(fileName + ": there is no palette " + std::to_string(remap.palette) + NothingWritten);
    const std::string paletteName = PrintableName(doc.EntryNames[static_cast<size_t>(paletteEntry)]);
    const IndexRow& paletteRow = doc.IndexTable[static_cast<size_t>(paletteEntry)];
    const bool damaged = std::find(doc.DamagedEntries.begin(), doc.DamagedEntries.end(), paletteEntry) !=
                         doc.DamagedEntries.end();
    if (damaged || paletteRow.length < PaletteChunkMinimumLength)
        throw DatError(fileName + ": the chunk of " + paletteName + " does not hold its 256 colours" +
                       NothingWritten);

    RemapOutcome outcome;
    ArchiveEdits edits;
    std::vector<PixelGrid> grids; // the remapped pictures, held until the rewrite
    // An identity map is dropped here, which spares decoding every picture of the palette.
    if (remap.pixelMap && *remap.pixelMap != IdentityMap()) {
        const IndexMap& map = *remap.pixelMap;
        std::vector<int> entries;
        for (const PalettePicture& picture : PicturesDrawnWith(doc, archive, remap.palette)) {
            const int entry = picture.entries.front();
            PictureIndexes indexes = DecodePictureIndexes(doc, archive, entry);
            const IndexCounts used = CountIndexes(indexes);
            // An inexact picture passes too if the map touches none of its reached pixels. One
            // that was not decoded has no counts to prove that, so it goes on to the exactness
            // test and is listed as left.
            if (indexes.decoded && !MapChangesAny(map, used))
                continue;
            if (!indexes.exact()) {
                outcome.left.push_back({entry, indexes.fault});
                for (size_t i = 0; i < used.size(); ++i)
                    outcome.leftUse[i] += used[i];
                continue;
            }
            MapPixels(indexes.grid, map);
            grids.push_back(std::move(indexes.grid));
            entries.push_back(entry);
        }
        // Tested after the loop rather than at the first inexact picture, so that the message can
        // cover them all.
        if (!outcome.left.empty() && !remap.leaveInexactPictures)
            throw DatError(fileName + ": " + RefusalOfInexact(doc, outcome.left, remap.remedy) +
                           NothingWritten);
        // The edits hold pointers into grids, so they are taken only now that the vector has
        // stopped growing; a later push_back could move the grids. The vector must also outlive
        // ApplyArchiveEdits.
        for (size_t i = 0; i < entries.size(); ++i)
            edits.replacements.push_back({entries[i], &grids[i], {}});
        outcome.remapped = std::move(entries);
    }
    if (remap.recordOrder && *remap.recordOrder != IdentityOrder()) {
        const std::string records = archive.read(int64_t{paletteRow.offset} + PaletteColoursOffset + 1,
                                                 int64_t{256} * ColourRecordLength);
        std::string reordered = ReorderedRecords(records, *remap.recordOrder);
        // A new order can still give the same bytes, as when two identical records change places;
        // then no edit is made.
        if (reordered != records)
            edits.paletteRecords.push_back({paletteEntry, std::move(reordered)});
    }
    // The outcome may still list pictures left alone, although written stays false.
    if (edits.empty())
        return outcome;
    ApplyArchiveEdits(doc, archive, edits, ops, record);
    outcome.written = true;
    return outcome;
}

// An index stays in use while a left picture has pixels of it: with merge[9] = 4 and leftUse[9] =
// 12, entry 9 is not freed.
std::vector<int> FreedByMerge(const IndexMap& merge, const RemapOutcome& outcome) {
    std::vector<int> freed;
    for (size_t i = 0; i < merge.size(); ++i)
        if (merge[i] != i && outcome.leftUse[i] == 0)
            freed.push_back(static_cast<int>(i));
    return freed;
}

} // namespace dat
