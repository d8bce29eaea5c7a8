// Saves and mirrors images of arbitrary archives: nothing may crash, and no byte outside
// the target chunk and the index may change (a refused operation changes nothing).
#include "FuzzSupport.h"
#include "archive/ByteReader.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/IndexLoader.h"
#include "host/DatError.h"
#include "host/FileChannel.h"
#include "host/FileOps.h"
#include "image/ArchiveRewrite.h"
#include "image/FlipImage.h"
#include "image/ImageHeader.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

using dat::fuzz::Check;

using dat::BigEndian32At;
using dat::fuzz::NoFlushFileOps;
using dat::fuzz::ReadAll;

const fs::path& Folder() {
    return dat::fuzz::ScratchFolder("rewrite-fuzzer");
}

void CheckNoScratchLeft() {
    for (const auto& item : fs::directory_iterator(Folder()))
        Check(item.path().filename() == "ART.DAT");
}

// after must be before with [chunkOffset, chunkOffset + oldLength) replaced, only the
// index entries' offset and length fields differing elsewhere.
void CheckSplice(std::string before, std::string after, int64_t chunkOffset, int64_t oldLength,
                 int64_t oldIndexOffset, int entryCount) {
    // Example: chunk at 100, old length 50, after 6 bytes longer. The new length is 56, an index
    // at 400 is expected at 406, entries beyond 100 move by 6, and those at or before 100 stay.
    // Both strings are taken by value because they are masked below.
    const int64_t diff = static_cast<int64_t>(after.size()) - static_cast<int64_t>(before.size());
    const int64_t newLength = oldLength + diff;
    Check(newLength >= dat::ImageHeaderLength);
    const int64_t newIndexOffset = oldIndexOffset > chunkOffset ? oldIndexOffset + diff : oldIndexOffset;
    for (int i = 0; i < entryCount; ++i) {
        // The index has 10 bytes before its entries, and an entry is 16 bytes with its 8-byte name
        // first. Entry 2 thus has its offset field at 10 + 32 + 8 = 50.
        const auto oldField = static_cast<size_t>(oldIndexOffset + 10 + 16 * i + 8);
        const auto newField = static_cast<size_t>(newIndexOffset + 10 + 16 * i + 8);
        const int64_t offset = BigEndian32At(before, oldField);
        const int64_t length = BigEndian32At(before, oldField + 4);
        const int64_t newOffset = offset > chunkOffset ? offset + diff : offset;
        // Entries that share the chunk's offset must all carry the new length.
        const int64_t expectedLength = offset == chunkOffset ? newLength : length;
        Check(BigEndian32At(after, newField) == newOffset &&
              BigEndian32At(after, newField + 4) == expectedLength);
        // Once checked, the offset and length are blanked in both copies, so the comparisons below
        // cover everything else, entry names included. The replacement has the same size and
        // shifts nothing.
        before.replace(oldField, 8, 8, '#');
        after.replace(newField, 8, 8, '#');
    }
    const auto a = static_cast<size_t>(chunkOffset);
    Check(after.compare(0, a, before, 0, a) == 0);
    // The tail starts after the chunk on each side, at its new and its old end, and runs to the
    // end of both files.
    Check(after.compare(a + static_cast<size_t>(newLength), std::string::npos, before,
                        a + static_cast<size_t>(oldLength)) == 0);
}

// Runs one operation on the archive and checks what it left.
template <class Operation>
void Guarded(dat::Document& doc, dat::FileChannel& archive, int entry, Operation&& operation) {
    const fs::path path = Folder() / "ART.DAT";
    const std::string before = ReadAll(path);
    const dat::Document old = doc;
    const int64_t chunkOffset = old.IndexTable[static_cast<size_t>(entry)].offset;
    // The length comes from the chunk's own size field plus the 8 bytes of tag and size, not from
    // the index: a field of 42 means 50 bytes. It is 0 if the file ends before the field does.
    const int64_t oldLength = chunkOffset + 8 <= static_cast<int64_t>(before.size())
                                  ? int64_t{BigEndian32At(before, size_t(chunkOffset) + 4)} + 8
                                  : 0;
    bool inPlace = false;
    try {
        inPlace = operation();
    } catch (const dat::DatError&) {
        Check(ReadAll(path) == before);
        Check(archive.isOpen());
        CheckNoScratchLeft();
        return;
    }
    CheckNoScratchLeft();
    const std::string after = ReadAll(path);
    // A successful operation may leave the bytes as they were, and then there is nothing to
    // compare.
    if (after == before)
        return;
    // In place, even the index must stay as it was; differences may lie only inside the old chunk.
    if (inPlace) {
        Check(after.size() == before.size());
        for (size_t i = 0; i < before.size(); ++i)
            Check(before[i] == after[i] ||
                  (int64_t(i) >= chunkOffset && int64_t(i) < chunkOffset + oldLength));
        return;
    }
    // IndexPos counts from 1, the offsets here from 0.
    CheckSplice(before, after, chunkOffset, oldLength, old.IndexPos - 1, old.EntryCount);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20))
        return 0;
    const fs::path path = Folder() / "ART.DAT";
    NoFlushFileOps ops;
    dat::FileChannel archive;
    dat::Document doc;
    if (!dat::fuzz::OpenInputAsArchive(data, size, path, archive, doc))
        return 0;

    // Mirror the first few images, then save a pattern taken from the input into the last.
    int flips = 0;
    int lastImage = dat::NoEntry;
    for (int i = 0; i < doc.EntryCount; ++i) {
        if (!dat::IsImageEntryName(doc.EntryNames[static_cast<size_t>(i)]))
            continue;
        lastImage = i;
        // The first three images are mirrored, but the loop runs on so that lastImage ends at the
        // last one.
        if (flips++ >= 3)
            continue;
        Guarded(doc, archive, i, [&] {
            // The offset is read from doc on each turn, as an earlier rewrite may have moved later
            // chunks.
            const auto outcome =
                dat::FlipImage(doc, archive, doc.IndexTable[static_cast<size_t>(i)].offset, ops);
            return outcome != dat::FlipOutcome::Rewritten;
        });
    }
    if (lastImage == dat::NoEntry)
        return 0;
    const dat::ImageHeader header =
        dat::ReadImageHeader(archive, doc.IndexTable[static_cast<size_t>(lastImage)].offset);
    // Bounds the work of one input; the 64-bit product can't overflow.
    if (int64_t{header.width} * header.height > 4096)
        return 0;
    dat::PixelGrid grid(header.width, header.height, 0);
    for (int y = 1; y <= grid.height(); ++y)
        for (int x = 1; x <= grid.width(); ++x)
            grid.set(x, y, data[static_cast<size_t>(x + y * grid.width()) % size]);
    Guarded(doc, archive, lastImage, [&] {
        // Returning false asks for the splice check, whatever the new chunk's length.
        dat::ReplaceImageChunk(doc, archive, lastImage, grid, {}, ops);
        return false;
    });
    return 0;
}
