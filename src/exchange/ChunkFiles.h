#pragma once

#include "archive/Document.h"
#include "archive/Format.h"
#include "host/FileChannel.h"
#include "host/OutputFiles.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace dat {

// An entry's chunk as a file of its own, out of the archive and back into it, whatever its type.

// Adds entry's chunk (0-based) to files as target, copied from the archive without passing
// through memory. Throws DatError, naming the archive by fileName, when the chunk does not lie
// within the file.
void AddChunkFile(OutputFileSet& files, const Document& doc, const FileChannel& archive, int entry,
                  const std::filesystem::path& target, std::string_view fileName);

// The bytes of a chunk file: an ordinary file no longer than a chunk can be, nor than room,
// the bytes the archive can still take in its place (a bound that refuses a file the archive
// could never hold before any of it is read; the edit then checks the exact size).
std::string ReadChunkFile(const std::filesystem::path& path, int64_t room = MaxOffsetOrLength);
// room for a chunk that replaces entry's (its bytes given back), or for a new one (NoEntry).
int64_t ChunkRoom(const FileChannel& archive, const Document& doc, int entry);

} // namespace dat
