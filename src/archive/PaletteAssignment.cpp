/*
 * Points images at another palette by overwriting the palette name field in their chunk headers,
 * without moving any other byte. The single-image call wraps its entry in a list and goes the same
 * way. Each entry is checked under the write lock and its field offset gathered; a single
 * journalled write follows once the whole list has passed.
 */
#include "PaletteAssignment.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/IndexSearch.h"
#include "host/ArchiveLock.h"
#include "host/DatError.h"
#include "host/RollbackJournal.h"

#include <set>

namespace dat {

void SetImagePalette(const Document& doc, FileChannel& archive, int entry, int paletteNumber,
                     FileChange* record) {
    SetImagesPalette(doc, archive, {entry}, paletteNumber, record);
}

void SetImagesPalette(const Document& doc, FileChannel& archive, const std::vector<int>& entries,
                      int paletteNumber, FileChange* record) {
    if (!archive.isOpen())
        throw DatError("No archive is open: the palette of the image was not changed.");
    for (int entry : entries)
        if (entry < 0 || entry >= doc.EntryCount || paletteNumber < 0 || paletteNumber >= doc.PaletteCount)
            throw DatError("There is no such image or palette: nothing was changed.");
    if (entries.empty())
        return;
    const std::string fileName = archive.path().filename().string();
    if (!archive.isWritable())
        throw DatError(fileName + ": the archive is read-only; the palette of " +
                       PrintableName(doc.EntryNames[static_cast<size_t>(entries.front())]) +
                       " was not changed.");
    // Locked before the check, so that no writer honouring the lock can change the file between
    // the comparison and the write; held until the function returns.
    const ArchiveWriteLock lock(archive.path());
    CheckUnchangedOnDisk(archive);
    const std::string tag = doc.PaletteNames[static_cast<size_t>(paletteNumber)].substr(0, 4);
    // A set, since entries may share a chunk: two entries with the same offset yield one stretch,
    // and the stretches come out in ascending order.
    std::set<int64_t> fields; // 0-based, each chunk's once
    for (int entry : entries) {
        const std::string name = PrintableName(doc.EntryNames[static_cast<size_t>(entry)]);
        const int64_t offset = doc.IndexTable[static_cast<size_t>(entry)].offset;
        // Counted from 1, as archive.read counts. The field fills position to position + 3, so in
        // a 100-byte file 97 is the last position that passes.
        const int64_t position = offset + PaletteFieldOffset + 1;
        if (position + 3 > archive.length())
            throw DatError(fileName + ": the image " + name +
                           " lies past the end of the file; its palette was not changed.");
        // The index entry may point anywhere: only an image's header has a palette field.
        if (archive.read(offset + 1, 4) != ImageTag)
            throw DatError(fileName + ": the chunk of " + name +
                           " is not an image (its tag is not \"RLEi\"); its palette was not changed.");
        // Both offsets go in 0-based, hence the - 1 on each.
        if (WriteWouldMisleadIndexSearch(archive, int64_t{doc.IndexPos} - 1, position - 1, tag))
            throw DatError(
                fileName + ": the palette name \"" + PrintableName(tag) + "\" in the header of " + name +
                " would spell \"Indx\" where the index is searched for; the palette was not changed.");
        fields.insert(position - 1);
    }
    std::vector<InPlaceStretch> stretches;
    stretches.reserve(fields.size());
    for (int64_t field : fields)
        stretches.push_back({field, tag});
    const int64_t fileLength = archive.length();
    const std::vector<PatchedStretch> written = WriteInPlace(archive, stretches);
    if (record)
        AppendChange(*record, ChangeInPlace(fileLength, written));
}

} // namespace dat
