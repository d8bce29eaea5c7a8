#include "PaletteAssignment.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "host/DatError.h"

namespace dat {

void SetImagePalette(Document& doc, FileChannel& archive, int entry, int paletteNumber) {
    if (!archive.isOpen())
        throw DatError("No archive is open: the palette of the image was not changed.");
    if (entry < 1 || entry > doc.EntryCount || paletteNumber < 0 || paletteNumber >= doc.PaletteCount)
        throw DatError("There is no such image or palette: nothing was changed.");
    const std::string fileName = archive.path().filename().string();
    const std::string name = PrintableName(doc.EntryNames[static_cast<size_t>(entry)]);
    if (!archive.isWritable())
        throw DatError(fileName + ": the archive is read-only; the palette of " + name + " was not changed.");
    const int64_t position = int64_t{doc.IndexTable[static_cast<size_t>(entry)].offset} + PaletteFieldOffset + 1;
    if (position + 3 > archive.length())
        throw DatError(fileName + ": the image " + name +
                       " lies past the end of the file; its palette was not changed.");
    const std::string tag = doc.PaletteNames[static_cast<size_t>(paletteNumber)].substr(0, 4);
    doc.FilePos = static_cast<int32_t>(position);
    archive.write(position, tag);
    archive.flush();
}

} // namespace dat
