#pragma once

#include "archive/Document.h"
#include "host/FileChange.h"
#include "host/FileChannel.h"
#include "host/FileOps.h"

#include <span>

namespace dat {

// The entry of palette paletteNumber, counted as LoadPalettes counts the "CPal"
// entries; NoEntry when there is none.
int PaletteEntryNumber(const Document& doc, int paletteNumber);

// Puts colours into the first colours.size() (at most 256) records of palette
// paletteNumber: only the red, green and blue bytes (the high bytes of the intensities)
// change, every other byte of the file stays as it is. The records are written in place
// through the rollback journal (WriteInPlace) and read back (the index is where it was,
// the palette holds the new colours), and the palettes reloaded.
// Returns false, writing nothing, when the records already hold those colours.
//
// Throws DatError, leaving the archive byte for byte as it was, when no archive is open
// or it is read-only, there is no such palette, its chunk (as the index gives it) is not
// tagged "CPal", cannot hold 256 records or runs past the end of the file, the index on
// disk is not the one loaded, more than 256 colours are given, the new bytes would spell
// "Indx" where the index search would take them for the index, or the records cannot be
// written (a journal that a killed writer left and that cannot be rolled back included).
// With record, what the write did is added to it.
bool ReplacePaletteColours(Document& doc, FileChannel& archive, int paletteNumber,
                           std::span<const Rgb> colours, FileOps& ops = RealFileOps(),
                           FileChange* record = nullptr);

} // namespace dat
