#include "ArchiveRewrite.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/IndexLoader.h"
#include "host/AtomicReplace.h"
#include "host/DatError.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/RowEncoder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace dat {

namespace {

std::string SizeText(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

uint32_t BigEndianAt(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

void PutBigEndian32(std::string& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(static_cast<uint8_t>(value >> (24 - 8 * i)));
}

// Other ways of splitting a row's codes, tried in turn when its bytes spell "Indx".
const std::array<RowEncoding, 8> AlternativeEncodings = {{
    {64, 126, 255},
    {32, 126, 255},
    {128, 2, 255},
    {128, 1, 255},
    {64, 2, 254},
    {32, 1, 200},
    {16, 1, 100},
    {7, 3, 50},
}};

// Where the index search would look, and what it must find.
struct SearchRule {
    bool fromEnd = false;    // the file begins with "Vers": the last "Indx" wins
    int64_t indexOffset = 0; // 0-based offset of the index in the new file
    int64_t newFileLength = 0;
    // A match at this 0-based offset of the new file would be taken for the index.
    bool misleads(int64_t at) const {
        if (at + 4 > newFileLength)
            return false;
        return fromEnd ? at > indexOffset : at < indexOffset;
    }
};

// The new chunk: its fixed 26-byte head, then the row records.
class NewChunk {
public:
    NewChunk(std::string head26, const PixelGrid& grid, const std::vector<std::string>& givenRows)
        : head_(std::move(head26)), grid_(grid) {
        const int height = grid.height();
        rows_.reserve(static_cast<size_t>(height));
        for (int y = 1; y <= height; ++y)
            rows_.push_back(givenRows.empty() ? encode(y, RowEncoding{})
                                              : givenRows[static_cast<size_t>(y - 1)]);
        choices_.assign(rows_.size(), 0);
    }

    // Encodes row y (1-based) the next alternative way; false when none is left.
    bool splitDifferently(int y) {
        int& choice = choices_[static_cast<size_t>(y - 1)];
        if (choice >= static_cast<int>(AlternativeEncodings.size()))
            return false;
        rows_[static_cast<size_t>(y - 1)] = encode(y, AlternativeEncodings[static_cast<size_t>(choice)]);
        ++choice;
        return true;
    }

    int64_t rowBytes() const {
        int64_t total = 0;
        for (const std::string& row : rows_)
            total += static_cast<int64_t>(row.size());
        return total;
    }

    // The whole chunk with its size field, and where each row ends within it.
    std::string assemble(std::vector<int64_t>& rowEnds) const {
        std::string chunk = head_;
        chunk.reserve(static_cast<size_t>(ImageHeaderLength + rowBytes()));
        PutBigEndian32(chunk, 4, static_cast<uint32_t>(rowBytes() + ImageHeaderLength - 8));
        rowEnds.clear();
        for (const std::string& row : rows_) {
            chunk += row;
            rowEnds.push_back(static_cast<int64_t>(chunk.size()));
        }
        return chunk;
    }

private:
    std::string encode(int y, const RowEncoding& encoding) const {
        if (grid_.width() == 0)
            return std::string("\0\2", 2);
        return EncodeRow({grid_.row(y), static_cast<size_t>(grid_.width())}, encoding);
    }

    std::string head_;
    const PixelGrid& grid_;
    std::vector<std::string> rows_;
    std::vector<int> choices_;
};

// Re-encodes rows until no "Indx" in or at the edges of the new chunk would mislead the
// index search. before and after are the three bytes the chunk will stand between.
std::string AssembleWithoutFalseIndex(NewChunk& newChunk, int64_t chunkOffset, const std::string& before,
                                      const std::string& after, SearchRule rule, const std::string& fileName,
                                      int64_t lengthBefore) {
    constexpr int MaxRounds = 64;
    std::vector<int64_t> rowEnds;
    for (int round = 0; round < MaxRounds; ++round) {
        std::string chunk = newChunk.assemble(rowEnds);
        const int64_t diff = static_cast<int64_t>(chunk.size()) - lengthBefore;
        SearchRule moved = rule;
        moved.newFileLength = rule.newFileLength + diff;
        if (rule.indexOffset > chunkOffset)
            moved.indexOffset = rule.indexOffset + diff;

        const std::string window = before + chunk + after;
        const int64_t windowStart = chunkOffset - static_cast<int64_t>(before.size());
        std::vector<int> rowsToSplit;
        bool unfixable = false;
        for (size_t at = window.find(IndexTag); at != std::string::npos; at = window.find(IndexTag, at + 1)) {
            const int64_t fileOffset = windowStart + static_cast<int64_t>(at);
            if (!moved.misleads(fileOffset))
                continue;
            // The match covers chunk bytes [first, first + 4).
            const int64_t first = static_cast<int64_t>(at) - static_cast<int64_t>(before.size());
            bool touchedRow = false;
            int64_t rowStart = ImageHeaderLength;
            for (size_t y = 0; y < rowEnds.size(); ++y) {
                if (first < rowEnds[y] && first + 4 > rowStart) {
                    rowsToSplit.push_back(static_cast<int>(y) + 1);
                    touchedRow = true;
                }
                rowStart = rowEnds[y];
            }
            // Only the size field: a first row of another length changes it.
            if (!touchedRow && first < 8 && first + 4 > 4 && !rowEnds.empty()) {
                rowsToSplit.push_back(1);
                touchedRow = true;
            }
            if (!touchedRow)
                unfixable = true;
        }
        if (rowsToSplit.empty() && !unfixable)
            return chunk;
        bool changed = false;
        for (int y : rowsToSplit)
            changed = newChunk.splitDifferently(y) || changed;
        if (unfixable || !changed)
            break;
    }
    throw DatError(fileName + ": the new image's bytes would spell \"Indx\" where the index is searched for, "
                              "however its rows are encoded; nothing was written");
}

struct EntryBlock {
    std::string bytes; // the index entries as they lie in the file, 16 bytes each
    int32_t offset(int i) const { return static_cast<int32_t>(BigEndianAt(bytes, 16 * size_t(i - 1) + 8)); }
    int32_t length(int i) const { return static_cast<int32_t>(BigEndianAt(bytes, 16 * size_t(i - 1) + 12)); }
};

} // namespace

void ReplaceImageChunk(Document& doc, FileChannel& archive, int entry, const PixelGrid& grid,
                       const std::vector<std::string>& rowRecords, FileOps& ops) {
    if (!archive.isOpen())
        throw DatError("No archive is open: nothing was written");
    const std::string fileName = archive.path().filename().string();
    const std::string refused = "; nothing was written";
    if (!archive.isWritable())
        throw DatError(fileName + ": the archive is read-only" + refused);
    const int count = doc.EntryCount;
    if (entry < 1 || entry > count || doc.IndexTable.size() <= static_cast<size_t>(count) ||
        doc.EntryNames.size() <= static_cast<size_t>(count))
        throw DatError(fileName + ": there is no entry " + std::to_string(entry) + " to replace" + refused);
    const std::string entryName = PrintableName(doc.EntryNames[static_cast<size_t>(entry)]);
    if (!doc.DamagedEntries.empty())
        throw DatError(DamageWarning(doc, fileName) +
                       "; the archive is not rewritten from bytes that are not there" + refused);

    const int64_t fileLength = archive.length();
    const int64_t chunkOffset = doc.IndexTable[static_cast<size_t>(entry)].offset;
    const ImageHeader header = ReadImageHeader(archive, chunkOffset);
    if (!IsImageEntryName(doc.EntryNames[static_cast<size_t>(entry)]) || header.tag != ImageTag)
        throw DatError(fileName + ": " + entryName + " is not an image" + refused);
    if (header.width != grid.width() || header.height != grid.height())
        throw DatError(fileName + ": " + entryName + " is " + SizeText(header.width, header.height) +
                       " pixels but the image to save is " + SizeText(grid.width(), grid.height()) + refused);
    if (!rowRecords.empty() && rowRecords.size() != static_cast<size_t>(grid.height()))
        throw DatError(fileName + ": " + std::to_string(rowRecords.size()) +
                       " rows were encoded for an image of " + std::to_string(grid.height()) + refused);

    const int64_t oldChunkLength = int64_t{header.size} + 8;
    const int64_t chunkEnd = chunkOffset + oldChunkLength;
    if (chunkOffset < 0 || chunkEnd > fileLength)
        throw DatError(fileName + ": the chunk of " + entryName + " runs past the end of the file" + refused);

    // The index as the file holds it must be the one the document describes.
    const int64_t indexOffset = int64_t{doc.IndexPos} - 1;
    const int64_t indexLength = IndexHeaderLength + int64_t{IndexEntryLength} * count;
    if (indexOffset < 0 || indexOffset + indexLength > fileLength)
        throw DatError(fileName + ": the index runs past the end of the file" + refused);
    const std::string indexHead = archive.read(indexOffset + 1, IndexHeaderLength);
    EntryBlock entries{archive.read(indexOffset + 1 + IndexHeaderLength, int64_t{IndexEntryLength} * count)};
    const int fileCount = static_cast<uint8_t>(indexHead[8]) << 8 | static_cast<uint8_t>(indexHead[9]);
    bool sameIndex = indexHead.compare(0, 4, IndexTag) == 0 && fileCount == count;
    for (int i = 1; sameIndex && i <= count; ++i)
        sameIndex = entries.offset(i) == doc.IndexTable[static_cast<size_t>(i)].offset &&
                    entries.length(i) == doc.IndexTable[static_cast<size_t>(i)].length;
    if (!sameIndex)
        throw DatError(fileName + ": the archive has changed since it was opened; open it again" + refused);
    if (indexOffset < chunkEnd && indexOffset + indexLength > chunkOffset)
        throw DatError(fileName + ": the chunk of " + entryName + " overlaps the index" + refused);
    for (int i = 1; i <= count; ++i) {
        const int64_t offset = entries.offset(i);
        const bool startsInside = offset > chunkOffset && offset < chunkEnd;
        const bool reachesInto = offset < chunkOffset && offset + entries.length(i) > chunkOffset;
        if (startsInside || reachesInto)
            throw DatError(fileName + ": the chunk of " + entryName + " overlaps the chunk of " +
                           PrintableName(doc.EntryNames[static_cast<size_t>(i)]) + refused);
    }
    for (const std::string& record : rowRecords)
        if (record.size() < 2 || (static_cast<uint8_t>(record[0]) << 8 | static_cast<uint8_t>(record[1])) !=
                                     static_cast<int>(record.size()))
            throw DatError(fileName + ": an encoded row of the new image is malformed" + refused);

    // The new chunk: old tag and 18 header bytes, new size field and rows.
    std::string head = archive.read(chunkOffset + 1, ImageHeaderLength);
    NewChunk newChunk(head, grid, rowRecords);
    if (newChunk.rowBytes() + ImageHeaderLength > MaxOffsetOrLength - fileLength)
        throw DatError(fileName + ": the new image would make the archive larger than 2 GiB" + refused);
    SearchRule rule;
    rule.fromEnd = archive.read(1, 4) == VersionTag;
    rule.indexOffset = indexOffset;
    rule.newFileLength = fileLength;
    const std::string before =
        chunkOffset >= 3 ? archive.read(chunkOffset - 2, 3) : archive.read(1, chunkOffset);
    const std::string after = archive.read(chunkEnd + 1, std::min<int64_t>(3, fileLength - chunkEnd));
    const std::string chunk =
        AssembleWithoutFalseIndex(newChunk, chunkOffset, before, after, rule, fileName, oldChunkLength);
    const int64_t newChunkLength = static_cast<int64_t>(chunk.size());
    const int64_t diff = newChunkLength - oldChunkLength;
    const int64_t newIndexOffset = indexOffset > chunkOffset ? indexOffset + diff : indexOffset;

    // The patched index entries, and the table LoadIndex must find in the new file.
    std::vector<IndexRow> newTable(static_cast<size_t>(count) + 1);
    newTable[0] = doc.IndexTable[0];
    std::string newEntries = entries.bytes;
    for (int i = 1; i <= count; ++i) {
        int64_t offset = entries.offset(i);
        int64_t length = entries.length(i);
        if (offset == chunkOffset)
            length = newChunkLength;
        else if (offset > chunkOffset)
            offset += diff;
        newTable[static_cast<size_t>(i)] = {static_cast<int32_t>(offset), static_cast<int32_t>(length)};
        PutBigEndian32(newEntries, 16 * size_t(i - 1) + 8, static_cast<uint32_t>(offset));
        PutBigEndian32(newEntries, 16 * size_t(i - 1) + 12, static_cast<uint32_t>(length));
    }

    const int sourceFd = archive.fileDescriptor();
    auto writeNewArchive = [&](ScratchWriter& out) {
        out.copyFrom(sourceFd, 0, 0, chunkOffset);
        out.write(chunkOffset, chunk);
        out.copyFrom(sourceFd, chunkEnd, chunkOffset + newChunkLength, fileLength - chunkEnd);
        out.write(newIndexOffset + IndexHeaderLength, newEntries);
    };
    Document loaded; // the new file's index, as LoadIndex reads it
    auto readBack = [&](const std::filesystem::path& scratch) {
        const std::string fault = fileName + ": the new file did not read back as written";
        FileChannel check;
        check.openExisting(scratch);
        try {
            LoadIndex(loaded, check);
        } catch (const DatError& error) {
            throw DatError(fault + " (" + error.what() + ")" + refused);
        }
        if (loaded.IndexPos != newIndexOffset + 1 || loaded.EntryCount != count ||
            loaded.IndexTable != newTable || !loaded.DamagedEntries.empty() ||
            check.length() != fileLength + diff)
            throw DatError(fault + " (its index differs)" + refused);
        if (grid.width() == 0 || grid.height() == 0)
            return; // no pixels to compare
        const DecodedImage image = DecodeImage(check, static_cast<int32_t>(chunkOffset));
        bool same = image.pixels.width() == grid.width() && image.pixels.height() == grid.height() &&
                    std::all_of(image.reached.begin(), image.reached.end(), [](uint8_t r) { return r != 0; });
        const size_t rowSize = static_cast<size_t>(grid.width());
        for (int y = 1; same && y <= grid.height() && rowSize > 0; ++y)
            same = std::memcmp(image.pixels.row(y), grid.row(y), rowSize) == 0;
        if (!same)
            throw DatError(fault + " (the new image decodes to other pixels)" + refused);
    };
    ReplaceFileAtomically(archive.path(), writeNewArchive, readBack, ops);

    // The archive is the new file now. Its index is what LoadIndex read from it before the
    // rename; taking that over spares a second search through the whole file.
    const std::filesystem::path path = archive.path();
    archive.open(path);
    AdoptIndexTables(doc, std::move(loaded));
}

} // namespace dat
