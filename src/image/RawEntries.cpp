/*
 * Handles entries as raw chunk bytes and works out index orders for moving them. Reading goes
 * through one range test, EntryChunkInFile, which CheckEntryChunkInFile turns into an exception
 * and EntryChunkBytes runs before it reads. The functions that recognise or copy a chunk take its
 * bytes alone, without document or archive. The two order functions deal only in entry numbers and
 * leave applying the order to the caller.
 */
#include "image/RawEntries.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "host/DatError.h"
#include "image/ChunkCoverage.h"
#include "image/ImageHeader.h"
#include "image/RowDecoder.h"

#include <algorithm>
#include <optional>
#include <span>

namespace dat {

namespace {

constexpr int64_t NameFieldOffset = 8; // in an image chunk, from its tag

} // namespace

// An entry outside the index makes at() throw std::out_of_range. A negative offset or length
// counts as outside the file, and the sum is made in 64 bits.
bool EntryChunkInFile(const Document& doc, const FileChannel& archive, int entry) {
    const IndexRow& row = doc.IndexTable.at(static_cast<size_t>(entry));
    return row.offset >= 0 && row.length >= 0 && int64_t{row.offset} + row.length <= archive.length();
}

void CheckEntryChunkInFile(const Document& doc, const FileChannel& archive, int entry,
                           std::string_view fileName) {
    if (!EntryChunkInFile(doc, archive, entry))
        throw DatError(std::string(fileName) + ": the chunk of " +
                       PrintableName(doc.EntryNames[static_cast<size_t>(entry)]) +
                       " runs past the end of the file");
}

std::string EntryChunkBytes(const Document& doc, const FileChannel& archive, int entry,
                            std::string_view fileName) {
    CheckEntryChunkInFile(doc, archive, entry, fileName);
    const IndexRow& row = doc.IndexTable[static_cast<size_t>(entry)];
    // Archive positions count from 1, so the chunk's first byte is at offset + 1.
    return archive.read(int64_t{row.offset} + 1, row.length);
}

bool ReadsAsPicture(std::string_view chunk) {
    if (chunk.size() < static_cast<size_t>(ImageHeaderLength))
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(chunk.data());
    const ImageHeader header =
        ParseImageHeader(std::span<const uint8_t, ImageHeaderLength>(bytes, ImageHeaderLength));
    // The size field leaves out 8 bytes of the chunk: one of 1000 bytes must say 992.
    if (header.tag != ImageTag || int64_t{header.size} + 8 != static_cast<int64_t>(chunk.size()))
        return false;
    // Each row needs at least two of these bytes in the test below, so 100 rows in 150 bytes are
    // refused.
    const int64_t rowBytes = static_cast<int64_t>(chunk.size()) - ImageHeaderLength;
    const int width = header.width;
    const int height = header.height;
    // Checked before any row is decoded, so that the work follows the chunk's length.
    if (width > MaxImageSide || height > MaxImageSide || rowBytes < 2 * int64_t{height} ||
        int64_t{width} * height > PixelsPerRowByte * rowBytes)
        return false;
    constexpr int BandRows = 64;
    // Room for one band of rows, not the whole picture: at width 300 it takes 300 * 64 = 19200
    // bytes whatever the height. The band callback does nothing, as only the end position is
    // wanted; max keeps the buffer from being empty at width 0.
    std::vector<uint8_t> cells(static_cast<size_t>(std::max(width, 1)) * BandRows);
    const RowBands bands{BandRows, [](int, int) {}};
    std::vector<int> reachedEnds;
    RowBytes rows(std::span<const uint8_t>(bytes, chunk.size()), ImageHeaderLength + 1);
    const int64_t end = DecodeRowRecords(rows, width, height, cells.data(), nullptr, reachedEnds, &bands);
    // Rows that stop short of the width still pass, since reachedEnds is not looked at.
    return end <= rowBytes;
}

// The length is a minimum, so a chunk with more bytes after its colours passes too.
bool ReadsAsPalette(std::string_view chunk) {
    return chunk.size() >= static_cast<size_t>(PaletteChunkMinimumLength) && chunk.substr(0, 4) == PaletteTag;
}

// Works on its own copy of chunk. With a newName of four characters or more, bytes 8 to 11 are
// overwritten and the length stays the same; chunks with another tag come back as they were.
std::string DuplicatedChunk(std::string chunk, std::string_view newName) {
    if (chunk.size() >= static_cast<size_t>(ImageHeaderLength) && chunk.compare(0, 4, ImageTag) == 0)
        chunk.replace(NameFieldOffset, 4, newName.substr(0, 4));
    return chunk;
}

// The position counts in the finished order: for count 5, entry 1 and position 3, the others are 0
// 2 3 4 and the result is 0 2 3 1 4. A position past the end is taken as the end, a negative one
// as the start.
std::vector<int> OrderWithEntryAt(int count, int entry, int position) {
    std::vector<int> order;
    order.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        if (i != entry)
            order.push_back(i);
    order.insert(order.begin() + std::clamp(position, 0, static_cast<int>(order.size())), entry);
    return order;
}

// The flags absorb duplicates and numbers out of range, and make the order of entries irrelevant.
// For count 6, entries 4 and 1 and before 3, the result is 0 2 1 4 3 5.
std::vector<int> OrderWithEntriesBefore(int count, const std::vector<int>& entries, int before) {
    std::vector<bool> moving(static_cast<size_t>(std::max(count, 0)), false);
    for (int entry : entries)
        if (entry >= 0 && entry < count)
            moving[static_cast<size_t>(entry)] = true;
    std::vector<int> order;
    std::vector<int> moved;
    order.reserve(moving.size());
    std::optional<size_t> position; // in order: where the moved entries go back
    for (int i = 0; i < count; ++i) {
        // Set once, at the first staying entry from before onwards, and ahead of the push so that
        // the moved entries land in front of it. If before is 4 and 4 itself moves, a staying 5
        // takes its part; if none is found, they go to the end.
        if (i >= before && before != NoEntry && !position && !moving[static_cast<size_t>(i)])
            position = order.size();
        (moving[static_cast<size_t>(i)] ? moved : order).push_back(i);
    }
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(position.value_or(order.size())), moved.begin(),
                 moved.end());
    return order;
}

} // namespace dat
