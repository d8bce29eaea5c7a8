#include "PaletteAssignment.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/IndexSearch.h"
#include "host/ArchiveLock.h"
#include "host/DatError.h"
#include "host/RollbackJournal.h"

namespace dat {

void SetImagePalette(const Document& doc, FileChannel& archive, int entry, int paletteNumber,
                     FileChange* record) {
    if (!archive.isOpen())
        throw DatError("No archive is open: the palette of the image was not changed.");
    if (entry < 0 || entry >= doc.EntryCount || paletteNumber < 0 || paletteNumber >= doc.PaletteCount)
        throw DatError("There is no such image or palette: nothing was changed.");
    const std::string fileName = archive.path().filename().string();
    const std::string name = PrintableName(doc.EntryNames[static_cast<size_t>(entry)]);
    if (!archive.isWritable())
        throw DatError(fileName + ": the archive is read-only; the palette of " + name + " was not changed.");
    const ArchiveWriteLock lock(archive.path());
    CheckUnchangedOnDisk(archive);
    const int64_t offset = doc.IndexTable[static_cast<size_t>(entry)].offset;
    const int64_t position = offset + PaletteFieldOffset + 1;
    if (position + 3 > archive.length())
        throw DatError(fileName + ": the image " + name +
                       " lies past the end of the file; its palette was not changed.");
    // The index entry may point anywhere: only an image's header has a palette field.
    if (archive.read(offset + 1, 4) != ImageTag)
        throw DatError(fileName + ": the chunk of " + name +
                       " is not an image (its tag is not \"RLEi\"); its palette was not changed.");
    const std::string tag = doc.PaletteNames[static_cast<size_t>(paletteNumber)].substr(0, 4);
    if (WriteWouldMisleadIndexSearch(archive, int64_t{doc.IndexPos} - 1, position - 1, tag))
        throw DatError(fileName + ": the palette name \"" + PrintableName(tag) + "\" in the header of " +
                       name +
                       " would spell \"Indx\" where the index is searched for; the palette was not changed.");
    const int64_t fileLength = archive.length();
    const InPlaceStretch field{position - 1, tag};
    const std::vector<PatchedStretch> written = WriteInPlace(archive, {&field, 1});
    if (record)
        AppendChange(*record, ChangeInPlace(fileLength, written));
}

} // namespace dat
