/*
 * Finds and reads an archive's index into a Document, decodes the palettes it names and reports
 * entries whose chunks do not fit the file. Loading builds a separate Document, checks it in full
 * and then moves its tables across, so a refused archive leaves the caller's tables alone.
 * LoadPalettes works from the tables already in the document and therefore has to run after the
 * index is loaded. Damaged chunks do not stop a load: they are listed by table row, and
 * DamageWarning turns that list into text. File positions passed to reads are 1-based, while chunk
 * offsets in the table are 0-based.
 */
#include "IndexLoader.h"
#include "archive/ByteReader.h"

#include "archive/EntryLookup.h"
#include "archive/FieldAccess.h"
#include "archive/Format.h"
#include "host/DatError.h"

#include <algorithm>
#include <limits>

namespace dat {

namespace {

// Entries 0..count - 1 that every table of the document really holds.
int UsableEntryCount(const Document& doc) {
    // The vectors can be shorter than EntryCount, and EntryCount is signed, so the smallest of the
    // three wins and a negative count gives 0. With EntryCount 5, four rows and three names the
    // result is 3.
    const size_t rows = std::min(doc.IndexTable.size(), doc.EntryNames.size());
    return std::max(0, std::min(static_cast<int>(doc.EntryCount), static_cast<int>(rows)));
}

// A row can state a sufficient length and still start too near the end of the file, so both are
// tested. The sum is taken in 64 bits because an offset near 2^31 would overflow an int.
bool PaletteTooShort(const IndexRow& row, int64_t fileLength) {
    return row.length < PaletteChunkMinimumLength ||
           int64_t{row.offset} + PaletteChunkMinimumLength > fileLength;
}

// A chunk may end exactly at the end of the file: in 100 bytes, offset 90 with length 10 fits and
// length 11 does not.
bool RunsPastEnd(const IndexRow& row, int64_t fileLength) {
    return int64_t{row.offset} + int64_t{row.length} > fileLength;
}

// The values in entries must be valid 0-based indexes into EntryNames, as nothing is checked here.
// Ten entries give eight names followed by "and 2 more".
std::string NameList(const Document& doc, const std::vector<int>& entries) {
    constexpr size_t MaxNamesShown = 8;
    std::string list;
    for (size_t i = 0; i < entries.size() && i < MaxNamesShown; ++i) {
        if (i > 0)
            list += ", ";
        list += PrintableName(doc.EntryNames[static_cast<size_t>(entries[i])]);
    }
    if (entries.size() > MaxNamesShown)
        list += " and " + std::to_string(entries.size() - MaxNamesShown) + " more";
    return list;
}

// Both wordings must bring their own leading space. Only a count of exactly 1 takes the singular.
std::string EntryCountText(size_t count, const char* one, const char* many) {
    return std::to_string(count) + (count == 1 ? one : many);
}

} // namespace

void LoadIndex(Document& doc, const FileChannel& archive) {
    const int64_t indexPos = FindIndexPosition(archive);
    // Positions start at 1, so 0 is free to mean that the search found no tag.
    if (indexPos == 0)
        throw DatError(archive.path().filename().string() +
                       ": no index (\"Indx\" tag) was found in the file");
    LoadIndexAt(doc, archive, indexPos);
}

void LoadIndexAt(Document& doc, const FileChannel& archive, int64_t indexPos) {
    const std::string fileName = archive.path().filename().string();
    const int64_t fileLength = archive.length();
    const std::string where = fileName + ": the index at position " + std::to_string(indexPos);
    // Leaving room for the header below the 32-bit limit keeps the narrowing to IndexPos, and the
    // positions just after the header, within int32_t.
    if (indexPos < 1 || indexPos > std::numeric_limits<int32_t>::max() - IndexHeaderLength)
        throw DatError(where + " lies beyond the 2 GiB that an archive's offsets can address");
    // The 1-based position has indexPos - 1 bytes before it. In a 100-byte file a 10-byte header
    // fits at position 91 but not at 92.
    if (indexPos - 1 + IndexHeaderLength > fileLength)
        throw DatError(where + " is cut off by the end of the file (its 10-byte header does not fit)");
    if (archive.read(indexPos, 4) != IndexTag)
        throw DatError(where + " does not begin with the \"Indx\" tag");

    Document loaded;
    loaded.IndexPos = static_cast<int32_t>(indexPos);
    int32_t filePos = loaded.IndexPos;
    uint32_t value = 0;
    std::string hexText;
    std::string rawText;
    ReadField(archive, filePos, 4, value, hexText, rawText); // the tag
    uint32_t indexSize = 0;
    ReadField(archive, filePos, 4, indexSize, hexText, rawText);
    uint32_t entryCount = 0;
    ReadField(archive, filePos, 2, entryCount, hexText, rawText);

    if (entryCount > static_cast<uint32_t>(MaxEntryCount))
        throw DatError(where + " claims " + std::to_string(entryCount) +
                       " entries; an archive holds at most " + std::to_string(MaxEntryCount));
    // The claimed count is held against the real file size before memory is reserved or the table
    // is read. filePos now stands just after the header, so filePos - 1 bytes are already behind
    // it.
    const int64_t tableBytes = int64_t{entryCount} * IndexEntryLength;
    const int64_t bytesLeft = fileLength - (int64_t{filePos} - 1);
    if (tableBytes > bytesLeft)
        throw DatError(where + " claims " + std::to_string(entryCount) + " entries but the file ends after " +
                       std::to_string(bytesLeft / IndexEntryLength) + " of them");
    const auto count = static_cast<size_t>(entryCount);
    loaded.EntryCount = static_cast<int16_t>(entryCount);
    loaded.IndexTable.reserve(count);
    loaded.EntryNames.reserve(count);
    // The size field is kept, not interpreted: a value of 2^31 or more keeps its bits.
    loaded.IndexSizeField = indexSize;

    // The whole table in one read: it was checked to lie inside the file.
    const std::string table = archive.read(filePos, tableBytes);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = i * IndexEntryLength;
        std::string name = table.substr(at, EntryNameLength);
        const uint32_t offset = BigEndian32At(table, at + EntryNameLength);
        const uint32_t length = BigEndian32At(table, at + EntryNameLength + 4);
        // Captures name by reference, so it may be called only before name is moved into
        // EntryNames. The entry number shown to the user counts from 1.
        const auto faultOf = [&](const char* field, uint32_t fieldValue) {
            return DatError(fileName + ": entry " + std::to_string(i + 1) + " (" + PrintableName(name) +
                            ") has " + field + " " + std::to_string(fieldValue) +
                            ", beyond the 2^31 - 1 an archive can address");
        };
        // Tested while still unsigned: 2147483648 would turn into a negative offset once narrowed
        // to int32_t.
        if (offset > static_cast<uint64_t>(MaxOffsetOrLength))
            throw faultOf("offset", offset);
        if (length > static_cast<uint64_t>(MaxOffsetOrLength))
            throw faultOf("length", length);
        // LoadPalettes applies the same name test, so this count matches the number of palettes it
        // will look for.
        if (IsPaletteEntryName(name))
            ++loaded.PaletteCount;
        loaded.IndexTable.push_back({static_cast<int32_t>(offset), static_cast<int32_t>(length)});
        loaded.EntryNames.push_back(std::move(name));
    }
    // Needs EntryCount, IndexTable and EntryNames complete, so it comes after the loop.
    loaded.DamagedEntries = FindDamagedEntries(loaded, fileLength);

    // Nothing below can fail: the document changes only once the whole index is read.
    AdoptIndexTables(doc, std::move(loaded));
}

// PaletteNames and PaletteRGB are not moved and still describe the previous index until
// LoadPalettes runs on doc. The vectors in loaded should not be relied on afterwards.
void AdoptIndexTables(Document& doc, Document&& loaded) {
    doc.IndexPos = loaded.IndexPos;
    doc.IndexSizeField = loaded.IndexSizeField;
    doc.EntryCount = loaded.EntryCount;
    doc.IndexTable = std::move(loaded.IndexTable);
    doc.EntryNames = std::move(loaded.EntryNames);
    doc.PaletteCount = loaded.PaletteCount;
    doc.DamagedEntries = std::move(loaded.DamagedEntries);
}

// Palettes are numbered by their order in the index: if rows 3 and 7 are the palette entries, they
// become palettes 0 and 1. Both lists are built locally, so a read that throws leaves the
// document's palettes as they were.
void LoadPalettes(Document& doc, const FileChannel& archive) {
    const int paletteCount = std::max(0, static_cast<int>(doc.PaletteCount));
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(paletteCount) + 1);
    std::vector<Palette> colours(static_cast<size_t>(paletteCount) + 1, Palette{});

    constexpr int ColourBytes = 256 * ColourRecordLength;
    std::string records;
    const int entries = UsableEntryCount(doc);
    // Stopping at paletteCount keeps names.size() a valid index into colours, whose last element
    // stays zero.
    for (int i = 0; i < entries && static_cast<int>(names.size()) < paletteCount; ++i) {
        const std::string& name = doc.EntryNames[static_cast<size_t>(i)];
        if (!IsPaletteEntryName(name))
            continue;
        Palette& palette = colours[names.size()];
        names.push_back(name);
        // Colour records start 22 bytes into the chunk; only the high byte of each
        // intensity is kept.
        const int64_t first =
            int64_t{doc.IndexTable[static_cast<size_t>(i)].offset} + PaletteColoursOffset + 1;
        // The row's length is not consulted: a full set of records is read even for a short chunk,
        // which then picks up whatever bytes follow it.
        records = archive.read(first, ColourBytes);
        // Components 0, 1 and 2 come from bytes 2, 4 and 6 of the record, so an intensity of
        // 0x12FF becomes 0x12.
        for (size_t c = 0; c < palette.size(); ++c)
            for (size_t component = 0; component < 3; ++component)
                palette[c][component] =
                    static_cast<uint8_t>(records[c * ColourRecordLength + 2 + 2 * component]);
    }
    // Pads with empty names, both for the extra last element and for palettes that the usable rows
    // did not supply.
    names.resize(static_cast<size_t>(paletteCount) + 1);

    doc.PaletteNames = std::move(names);
    doc.PaletteRGB = std::move(colours);
}

// Returns 0-based rows in ascending order, each at most once, which is the form DamageWarning
// expects.
std::vector<int> FindDamagedEntries(const Document& doc, int64_t fileLength) {
    std::vector<int> damaged;
    const int entries = UsableEntryCount(doc);
    for (int i = 0; i < entries; ++i) {
        const IndexRow& row = doc.IndexTable[static_cast<size_t>(i)];
        const bool palette = IsPaletteEntryName(doc.EntryNames[static_cast<size_t>(i)]);
        // The second test catches palettes that the first lets through: a row with a small length
        // can lie inside the file although 256 records would not fit in it.
        if (RunsPastEnd(row, fileLength) || (palette && PaletteTooShort(row, fileLength)))
            damaged.push_back(i);
    }
    return damaged;
}

std::string DamageWarning(const Document& doc, std::string_view fileName) {
    // Split by what the reader will see: a chunk cut off by the end of the file reads
    // as zeros, a short palette reads on into the bytes after it.
    std::vector<int> pastEnd;
    std::vector<int> shortPalettes;
    const int entries = UsableEntryCount(doc);
    for (int i : doc.DamagedEntries) {
        // The list is stored apart from the tables, so each row is checked before it is used as an
        // index.
        if (i < 0 || i >= entries)
            continue;
        // The stated length decides for a palette: one that is too short goes under short palettes
        // even if it also runs past the end, so no row is named twice.
        const bool palette = IsPaletteEntryName(doc.EntryNames[static_cast<size_t>(i)]);
        (palette && doc.IndexTable[static_cast<size_t>(i)].length < PaletteChunkMinimumLength ? shortPalettes
                                                                                              : pastEnd)
            .push_back(i);
    }
    std::string warning;
    if (!pastEnd.empty())
        warning = EntryCountText(pastEnd.size(), " entry runs past the end of the file and reads",
                                 " entries run past the end of the file and read") +
                  " as zeros: " + NameList(doc, pastEnd);
    if (!shortPalettes.empty()) {
        if (!warning.empty())
            warning += "; ";
        warning += EntryCountText(shortPalettes.size(), " palette is", " palettes are") +
                   " too short for 256 colours: " + NameList(doc, shortPalettes);
    }
    // The file name is added only to real text, so an empty result still means no damage.
    return warning.empty() ? warning : std::string(fileName) + ": " + warning;
}

} // namespace dat
