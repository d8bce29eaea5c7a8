#pragma once

#include "archive/Document.h"
#include "host/FileChange.h"
#include "host/FileChannel.h"
#include "host/FileOps.h"

#include <span>
#include <string>

namespace dat {

// The bytes of palette paletteNumber's chunk, as long as the index gives it, for a copy.
// Throws DatError when there is no such palette or its chunk does not hold its colours.
std::string CopyOfPaletteChunk(const Document& doc, const FileChannel& archive, int paletteNumber);

// A palette chunk whose records hold colours in their red, green and blue bytes (the
// records past the last colour black): a copy of the first palette's chunk, its header and
// the records' other bytes kept, or a chunk of zeros when the archive has no palette to
// copy. Throws DatError for more than 256 colours.
std::string PaletteChunkWithColours(const Document& doc, const FileChannel& archive,
                                    std::span<const Rgb> colours);

// Adds chunk as a new palette entryName (see EntryEditRules::checkNewPalette), in one
// rewrite through ApplyArchiveEdits: its chunk after the last chunk before the index, its
// entry at the end of the index, so that it is the last palette. Returns its palette number.
// With record, what the write did is added to it.
int AddPalette(Document& doc, FileChannel& archive, const std::string& entryName, const std::string& chunk,
               FileOps& ops = RealFileOps(), FileChange* record = nullptr);

} // namespace dat
