#pragma once

#include "archive/Document.h"
#include "archive/IndexSearch.h"
#include "host/FileChannel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dat {

// Reads the index into IndexPos, EntryCount, IndexTable, EntryNames,
// PaletteCount and DamagedEntries. An archive whose index cannot be read (no
// tag, cut off by the end of the file, too many entries, an offset or length of 2^31
// or more) is refused with a DatError naming the file and the fault, and the document
// is left as it was. Chunks running past the end of the file are only recorded in
// DamagedEntries (they read as zeros); see DamageWarning.
void LoadIndex(Document& doc, const FileChannel& archive);

// The same for an index known to start at the 1-based indexPos, without searching the
// file for it; refused as well when the "Indx" tag is not there.
void LoadIndexAt(Document& doc, const FileChannel& archive, int64_t indexPos);

// Moves the index tables that LoadIndex read into loaded (IndexPos, EntryCount,
// IndexTable, EntryNames, PaletteCount, DamagedEntries) into doc.
void AdoptIndexTables(Document& doc, Document&& loaded);

// Fills PaletteNames and PaletteRGB from the "CPal" entries LoadIndex found, each with
// one extra element (an empty name, an all-zero palette) after the last palette.
void LoadPalettes(Document& doc, const FileChannel& archive);

// Entries (1-based) whose chunk runs past the end of a file of fileLength bytes, and
// palette entries whose chunk cannot hold its 256 colour records.
std::vector<int> FindDamagedEntries(const Document& doc, int64_t fileLength);

// One line naming doc.DamagedEntries for the user ("ART.DAT: 2 entries run past the
// end of the file and read as zeros: u001RLEi, pal0CPal"); empty when there are none.
std::string DamageWarning(const Document& doc, std::string_view fileName);

} // namespace dat
