#include "exchange/ChunkFiles.h"

#include "archive/Format.h"
#include "bitmap/PictureFileBytes.h"
#include "image/RawEntries.h"

namespace dat {

void AddChunkFile(OutputFileSet& files, const Document& doc, const FileChannel& archive, int entry,
                  const std::filesystem::path& target, std::string_view fileName) {
    CheckEntryChunkInFile(doc, archive, entry, fileName);
    const IndexRow& row = doc.IndexTable[static_cast<size_t>(entry)];
    files.add(target,
              [&](ScratchWriter& out) { out.copyFrom(archive.fileDescriptor(), row.offset, 0, row.length); });
}

std::string ReadChunkFile(const std::filesystem::path& path) {
    return ReadOrdinaryFile(path, MaxOffsetOrLength, "a chunk");
}

} // namespace dat
