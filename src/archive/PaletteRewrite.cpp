/*
 * Overwrites the colours of one palette inside the archive and brings the document's palettes in
 * line with the file. The palette number is first turned into an index entry, then the chunk and
 * the index on disk are held against the document under the write lock. The new records are built
 * in memory from the old ones and searched for a false index tag before the journalled write. A
 * read-back through a second channel fills a separate document, from which the palettes are taken
 * over at the end.
 */
#include "archive/PaletteRewrite.h"
#include "archive/ByteReader.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/IndexLoader.h"
#include "host/ArchiveLock.h"
#include "host/DatError.h"
#include "host/RollbackJournal.h"

#include <algorithm>

namespace dat {

namespace {

constexpr int RecordBytes = 256 * ColourRecordLength;

} // namespace

int PaletteEntryNumber(const Document& doc, int paletteNumber) {
    const int entries = std::min<int>(
        doc.EntryCount, static_cast<int>(std::min(doc.EntryNames.size(), doc.IndexTable.size())));
    int seen = 0;
    // seen counts only palette entries, as && skips the increment for the others. With palettes at
    // entries 2, 5 and 7, number 1 passes over 2 (seen is 0) and returns 5; a negative number
    // matches none.
    for (int i = 0; i < entries; ++i)
        if (IsPaletteEntryName(doc.EntryNames[static_cast<size_t>(i)]) && seen++ == paletteNumber)
            return i;
    return NoEntry;
}

bool ReplacePaletteColours(Document& doc, FileChannel& archive, int paletteNumber,
                           std::span<const Rgb> colours, FileOps& ops, FileChange* record) {
    CheckArchiveWritable(archive);
    const std::string fileName = archive.path().filename().string();
    const std::string refused = "; nothing was written";
    // A 257th colour would be stored past the end of the records string below.
    if (colours.size() > 256)
        throw DatError(fileName + ": a palette holds 256 colours, not " + std::to_string(colours.size()) +
                       refused);
    const int entry = paletteNumber >= 0 && paletteNumber < doc.PaletteCount
                          ? PaletteEntryNumber(doc, paletteNumber)
                          : NoEntry;
    if (entry == NoEntry)
        throw DatError(fileName + ": there is no palette " + std::to_string(paletteNumber) + refused);
    const std::string entryName = PrintableName(doc.EntryNames[static_cast<size_t>(entry)]);
    ArchiveWriteLock lock(archive.path());
    CheckUnchangedOnDisk(archive);

    const int64_t fileLength = archive.length();
    const IndexRow& row = doc.IndexTable[static_cast<size_t>(entry)];
    const int64_t chunkOffset = row.offset;
    const int64_t recordsOffset = chunkOffset + PaletteColoursOffset;
    // The records are written whole: a chunk too short for them would have the next
    // chunk's bytes written as colours.
    if (row.length < PaletteChunkMinimumLength)
        throw DatError(fileName + ": the chunk of " + entryName + " is too short for 256 colours" + refused);
    if (chunkOffset < 0 || chunkOffset + row.length > fileLength)
        throw DatError(fileName + ": the chunk of " + entryName + " runs past the end of the file" + refused);
    if (archive.read(chunkOffset + 1, 4) != PaletteTag)
        throw DatError(fileName + ": the chunk of " + entryName + " is not tagged \"CPal\"" + refused);

    // The index as the file holds it must be the one the document describes.
    const int64_t indexOffset = int64_t{doc.IndexPos} - 1;
    const int count = doc.EntryCount;
    const int64_t indexLength = IndexHeaderLength + int64_t{IndexEntryLength} * count;
    if (indexOffset < 0 || indexOffset + indexLength > fileLength ||
        doc.IndexTable.size() < static_cast<size_t>(count))
        throw DatError(fileName + ": the index runs past the end of the file" + refused);
    const std::string index = archive.read(indexOffset + 1, indexLength);
    bool sameIndex = index.compare(0, 4, IndexTag) == 0 && BigEndian16At(index, 8) == count;
    for (int i = 0; sameIndex && i < count; ++i) {
        const size_t at = IndexHeaderLength + IndexEntryLength * static_cast<size_t>(i);
        // Only the offset (byte 8 of the entry) and the length (byte 12) are compared; the first
        // eight bytes of an entry are not.
        sameIndex = static_cast<int32_t>(BigEndian32At(index, at + 8)) ==
                        doc.IndexTable[static_cast<size_t>(i)].offset &&
                    static_cast<int32_t>(BigEndian32At(index, at + 12)) ==
                        doc.IndexTable[static_cast<size_t>(i)].length;
    }
    if (!sameIndex)
        throw DatError(fileName + ": the archive has changed since it was opened; open it again" + refused);

    const std::string oldRecords = archive.read(recordsOffset + 1, RecordBytes);
    std::string records = oldRecords;
    // Red, green and blue go to bytes 2, 4 and 6 of each record; the bytes between them, and the
    // records from colours.size() on, keep their old values.
    for (size_t c = 0; c < colours.size(); ++c)
        for (size_t component = 0; component < 3; ++component)
            records[c * ColourRecordLength + 2 + 2 * component] = static_cast<char>(colours[c][component]);
    if (records == oldRecords)
        return false;

    // The search that reads the file next must still find the index where it is.
    const bool fromEnd = archive.read(1, 4) == VersionTag;
    // A four-byte tag may straddle the edge of the records, so up to three bytes on each side are
    // searched too. With records at 1000 the window starts at 997, where a hit would end on the
    // first record byte.
    const int64_t windowStart = std::max<int64_t>(0, recordsOffset - 3);
    const std::string window = archive.read(windowStart + 1, recordsOffset - windowStart) + records +
                               archive.read(recordsOffset + RecordBytes + 1,
                                            std::min<int64_t>(3, fileLength - recordsOffset - RecordBytes));
    for (size_t at = window.find(IndexTag); at != std::string::npos; at = window.find(IndexTag, at + 1)) {
        const int64_t offset = windowStart + static_cast<int64_t>(at);
        // Only a hit that the search meets before the real index does harm: one behind it when
        // searching from the end, one ahead of it when searching from the start. With the index at
        // 5000, a hit at 997 is refused only in the latter case.
        if (fromEnd ? offset > indexOffset : offset < indexOffset)
            throw DatError(fileName + ": the new colours of " + entryName +
                           " would spell \"Indx\" where the index is searched for" + refused);
    }

    // The colours keep their place: written where they lie, through the journal.
    Document loaded;
    // Loads into loaded, not doc, so a failed check leaves the document's palettes as they were.
    auto readBack = [&] {
        const std::string fault = fileName + ": the colours did not read back as written";
        FileChannel check;
        check.openExisting(archive.path());
        try {
            LoadIndexAt(loaded, check, doc.IndexPos);
            LoadPalettes(loaded, check);
        } catch (const DatError& error) {
            throw DatError(fault + " (" + error.what() + ")" + refused);
        }
        if (loaded.EntryCount != count || loaded.IndexTable != doc.IndexTable ||
            check.length() != fileLength || check.read(recordsOffset + 1, RecordBytes) != records)
            throw DatError(fault + refused);
    };
    const InPlaceStretch newRecords{recordsOffset, records};
    const std::vector<PatchedStretch> written = WriteInPlace(archive, {&newRecords, 1}, ops, readBack);

    // Filled by readBack, which has found the index table equal to doc's, so only the palettes
    // need replacing.
    doc.PaletteNames = std::move(loaded.PaletteNames);
    doc.PaletteRGB = std::move(loaded.PaletteRGB);
    if (record)
        AppendChange(*record, ChangeInPlace(fileLength, written));
    return true;
}

} // namespace dat
