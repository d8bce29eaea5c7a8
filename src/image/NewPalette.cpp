/*
 * Builds palette chunks as byte strings and adds them to an archive. A chunk is either a copy of
 * an existing palette or given colours laid over the first palette's chunk, and HoldsColours
 * decides whether a stored chunk is fit to copy. AddPalette leaves the writing to
 * ApplyArchiveEdits.
 */
#include "NewPalette.h"
#include "archive/ByteReader.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/PaletteRewrite.h"
#include "host/DatError.h"
#include "image/ArchiveEdit.h"

#include <algorithm>

namespace dat {

namespace {

// entry must be a valid row of the index, as it is used unchecked. The tag is read last, once the
// chunk is known to be long enough and to end within the file.
bool HoldsColours(const Document& doc, const FileChannel& archive, int entry) {
    const IndexRow& row = doc.IndexTable[static_cast<size_t>(entry)];
    const bool damaged =
        std::find(doc.DamagedEntries.begin(), doc.DamagedEntries.end(), entry) != doc.DamagedEntries.end();
    return !damaged && row.length >= PaletteChunkMinimumLength &&
           int64_t{row.offset} + row.length <= archive.length() &&
           archive.read(int64_t{row.offset} + 1, 4) == PaletteTag;
}

} // namespace

std::string CopyOfPaletteChunk(const Document& doc, const FileChannel& archive, int paletteNumber) {
    const std::string fileName = archive.path().filename().string();
    // The range is tested first, so PaletteEntryNumber is asked only about numbers from 0 to
    // PaletteCount - 1.
    const int entry = paletteNumber >= 0 && paletteNumber < doc.PaletteCount
                          ? PaletteEntryNumber(doc, paletteNumber)
                          : NoEntry;
    if (entry == NoEntry)
        throw DatError(fileName + ": there is no palette " + std::to_string(paletteNumber));
    if (!HoldsColours(doc, archive, entry))
        throw DatError(fileName + ": the chunk of " +
                       PrintableName(doc.EntryNames[static_cast<size_t>(entry)]) +
                       " does not hold its 256 colours");
    const IndexRow& row = doc.IndexTable[static_cast<size_t>(entry)];
    return archive.read(int64_t{row.offset} + 1, row.length);
}

std::string PaletteChunkWithColours(const Document& doc, const FileChannel& archive,
                                    std::span<const Rgb> colours) {
    if (colours.size() > 256)
        throw DatError(archive.path().filename().string() + ": a palette holds 256 colours, not " +
                       std::to_string(colours.size()));
    const int first = doc.PaletteCount > 0 ? PaletteEntryNumber(doc, 0) : NoEntry;
    std::string chunk;
    if (first != NoEntry && HoldsColours(doc, archive, first)) {
        chunk = CopyOfPaletteChunk(doc, archive, 0);
    } else {
        chunk = std::string(PaletteTag) + std::string(PaletteChunkMinimumLength - 4, '\0');
        // The size field, at byte 4, counts the bytes after the first 8.
        PutBigEndian32(chunk, 4, static_cast<uint32_t>(PaletteChunkMinimumLength - 8));
    }
    // Runs over all 256 records, not just the given colours, or a copied chunk would keep old
    // colours past the last one. Red, green and blue go to bytes 2, 4 and 6 of a record; the bytes
    // between them stay.
    for (size_t c = 0; c < 256; ++c)
        for (size_t component = 0; component < 3; ++component)
            chunk[PaletteColoursOffset + c * ColourRecordLength + 2 + 2 * component] =
                c < colours.size() ? static_cast<char>(colours[c][component]) : '\0';
    return chunk;
}

int AddPalette(Document& doc, FileChannel& archive, const std::string& entryName, const std::string& chunk,
               FileOps& ops, FileChange* record) {
    ArchiveEdits edits;
    edits.newPalettes.push_back({entryName, chunk});
    ApplyArchiveEdits(doc, archive, edits, ops, record);
    // Relies on ApplyArchiveEdits having brought doc up to date, so the count must be read after
    // it.
    return doc.PaletteCount - 1;
}

} // namespace dat
