#pragma once

#include "archive/Document.h"
#include "host/FileChange.h"
#include "host/FileChannel.h"

#include <vector>

namespace dat {

// Makes image entry `entry` use palette `paletteNumber`: the first four characters of the
// palette's entry name go into the image's palette field (offset + 13), written in place
// through the rollback journal (WriteInPlace) and flushed before the function returns. Nothing else
// in the file or in memory changes. Throws DatError, writing nothing, when no archive is
// open, the archive is read-only or has changed on disk since it was opened, another
// program is writing it, the field lies past the end of the file, the entry's chunk is
// not tagged "RLEi", or the new name would spell "Indx" where the index is searched for.
// With record, what the write did is added to it.
void SetImagePalette(const Document& doc, FileChannel& archive, int entry, int paletteNumber,
                     FileChange* record = nullptr);
// The same for each of entries at once, in one write through the journal: all of them or
// none (entries sharing a chunk are written once).
void SetImagesPalette(const Document& doc, FileChannel& archive, const std::vector<int>& entries,
                      int paletteNumber, FileChange* record = nullptr);

} // namespace dat
