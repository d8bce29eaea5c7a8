#pragma once

#include "archive/Document.h"
#include "host/FileChannel.h"

#include <string>
#include <string_view>
#include <vector>

namespace dat {

// Entries handled as the bytes of their chunks, whatever their type: what extracting,
// replacing, inserting, duplicating and moving an entry need beside ApplyArchiveEdits.

// Whether entry's chunk (0-based), as its index row lists it, lies within the file.
bool EntryChunkInFile(const Document& doc, const FileChannel& archive, int entry);
// Throws DatError, naming the archive by fileName, when it does not.
void CheckEntryChunkInFile(const Document& doc, const FileChannel& archive, int entry,
                           std::string_view fileName);

// The bytes of entry's chunk (0-based) as its index row lists them. Throws DatError,
// naming the archive by fileName, when they do not all lie within the file: bytes that
// are not there are never made up.
std::string EntryChunkBytes(const Document& doc, const FileChannel& archive, int entry,
                            std::string_view fileName);

// Whether chunk is a picture as the editor reads it: an "RLEi" header whose size field
// gives the chunk's length, and row records that a reader finishes within the chunk,
// no more pixels claimed than its bytes can cover.
bool ReadsAsPicture(std::string_view chunk);

// Whether chunk is a palette: "CPal" and 256 colour records.
bool ReadsAsPalette(std::string_view chunk);

// The chunk a copy listed as newName holds: the same bytes, where a picture's header
// name field (an "RLEi" chunk's) takes newName's first four characters.
std::string DuplicatedChunk(std::string chunk, std::string_view newName);

// The index order (0-based entries, as ArchiveEdits::newOrder takes it) of count entries
// with entry taken out and put back so that it stands at position (0-based) of the order.
std::vector<int> OrderWithEntryAt(int count, int entry, int position);
// ... with entries (0-based, any order) taken out and put back, in their index order, just
// before entry `before`, or, when that is one of them, before the first entry after it that
// stays (NoEntry: at the end).
std::vector<int> OrderWithEntriesBefore(int count, const std::vector<int>& entries, int before);

} // namespace dat
