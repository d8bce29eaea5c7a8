/*
 * Moves one entry's chunk between the archive and a file of its own. Going out, the range is
 * checked and then queued in an output set; coming in, the file's length is held against two
 * limits before its bytes are read. ChunkRoom works out the second limit from the archive's
 * present size.
 */
#include "exchange/ChunkFiles.h"

#include "archive/Format.h"
#include "bitmap/PictureFileBytes.h"
#include "host/DatError.h"
#include "image/RawEntries.h"

#include <algorithm>
#include <string>

namespace dat {

void AddChunkFile(OutputFileSet& files, const Document& doc, const FileChannel& archive, int entry,
                  const std::filesystem::path& target, std::string_view fileName) {
    CheckEntryChunkInFile(doc, archive, entry, fileName);
    const IndexRow& row = doc.IndexTable[static_cast<size_t>(entry)];
    files.add(target,
              [&](ScratchWriter& out) { out.copyFrom(archive.fileDescriptor(), row.offset, 0, row.length); });
}

std::string ReadChunkFile(const std::filesystem::path& path, int64_t room) {
    const FileChannel file = OpenOrdinaryFile(path);
    const int64_t length = file.length();
    if (length > MaxOffsetOrLength)
        throw DatError(path.filename().string() + ": the file is longer than a chunk can be (" +
                       std::to_string(length) + " bytes)");
    if (length > room)
        throw DatError(path.filename().string() + ": the archive would grow beyond 2 GiB with its " +
                       std::to_string(length) + " bytes");
    return file.read(1, length);
}

// An archive of 1000 bytes whose entry holds 200 leaves MaxOffsetOrLength - 800; for a new chunk
// it leaves MaxOffsetOrLength - 1000. An entry number outside the index counts as new.
int64_t ChunkRoom(const FileChannel& archive, const Document& doc, int entry) {
    int64_t kept = archive.length();
    if (entry >= 0 && static_cast<size_t>(entry) < doc.IndexTable.size())
        kept -= doc.IndexTable[static_cast<size_t>(entry)].length;
    return MaxOffsetOrLength - std::max<int64_t>(kept, 0);
}

} // namespace dat
