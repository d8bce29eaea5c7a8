#include "FlipImage.h"
#include "archive/ByteReader.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/IndexSearch.h"
#include "host/ArchiveLock.h"
#include "host/DatError.h"
#include "host/RollbackJournal.h"
#include "image/ArchiveRewrite.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/RowReader.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace dat {

namespace {

// One code of a row, or a literal group with its member codes, as the mirror moves it.
struct Unit {
    int32_t start = 0;  // 0-based offset among the row's code bytes
    int32_t length = 0; // bytes, the group's header and members included
    bool group = false;
};

// What a row record draws: each pixel's index, and which pixels a code reaches (an
// unreached pixel keeps the background). False when the codes spill into the next
// record or run past the end of the bytes.
struct DrawnRow {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> reached;
};

bool DrawRow(std::span<const uint8_t> record, int width, DrawnRow& drawn) {
    drawn.pixels.assign(static_cast<size_t>(width), 0);
    drawn.reached.assign(static_cast<size_t>(width), 0);
    RowReader reader(record, 1, width);
    const RowRecord row = reader.readRow([&](const RowCode& code) {
        std::fill_n(drawn.pixels.begin() + (code.column - 1), code.count, code.index);
        std::fill_n(drawn.reached.begin() + (code.column - 1), code.count, uint8_t{1});
    });
    return !row.spills && !row.finishedPastEnd;
}

bool IsMirrorOf(const DrawnRow& mirrored, const DrawnRow& original) {
    return std::equal(mirrored.pixels.begin(), mirrored.pixels.end(), original.pixels.rbegin()) &&
           std::equal(mirrored.reached.begin(), mirrored.reached.end(), original.reached.rbegin());
}

// The codes of a row record reversed unit by unit (a literal group keeps its header in
// front and reverses its members), when that draws exactly the mirror of the row.
std::optional<std::string> MirrorRowCodes(std::span<const uint8_t> record, int width) {
    DrawnRow original;
    if (!DrawRow(record, width, original))
        return std::nullopt;

    std::vector<Unit> units;
    int32_t groupMembersLeft = 0;
    bool escapeInGroup = false;
    RowReader reader(record, 1, width);
    reader.readRow([&](const RowCode& code) {
        if (groupMembersLeft > 0) {
            units.back().length += code.length;
            escapeInGroup = escapeInGroup || code.kind == CodeKind::Escape;
            --groupMembersLeft;
            return;
        }
        units.push_back({code.offsetInRow, code.length, code.kind == CodeKind::GroupHeader});
        if (code.kind == CodeKind::GroupHeader)
            groupMembersLeft = record[static_cast<size_t>(code.offsetInRow) + 2] - 128;
    });
    if (escapeInGroup)
        return std::nullopt; // its two bytes would swap places

    const auto codes = record.subspan(2);
    std::string mirrored(record.begin(), record.begin() + 2);
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
        const auto bytes = codes.subspan(static_cast<size_t>(unit->start), static_cast<size_t>(unit->length));
        if (unit->group) {
            mirrored.push_back(static_cast<char>(bytes[0]));
            mirrored.append(bytes.rbegin(), bytes.rend() - 1);
        } else {
            mirrored.append(bytes.begin(), bytes.end());
        }
    }
    if (mirrored.size() != record.size())
        return std::nullopt;

    DrawnRow drawn;
    const auto mirroredBytes = std::span(reinterpret_cast<const uint8_t*>(mirrored.data()), mirrored.size());
    if (!DrawRow(mirroredBytes, width, drawn) || !IsMirrorOf(drawn, original))
        return std::nullopt;
    return mirrored;
}

// Walks the rows of the image, handing each mirrored record to write; false as soon as
// one row lies outside the chunk or cannot be mirrored code by code.
template <class Write>
bool MirrorRows(const FileChannel& archive, int64_t firstRowOffset, int64_t rowsEnd, int width, int height,
                Write&& write) {
    int64_t at = firstRowOffset;
    for (int y = 1; y <= height; ++y) {
        if (at + 2 > rowsEnd)
            return false;
        const std::string lengthBytes = archive.read(at + 1, 2);
        const int64_t rowLength = BigEndian16At(lengthBytes, 0);
        if (rowLength < 2) {
            // No codes: the record is its two length bytes, and it is its own mirror.
            write(at, lengthBytes);
            at += 2;
            continue;
        }
        if (at + rowLength > rowsEnd)
            return false;
        const std::string record = archive.read(at + 1, rowLength);
        auto mirrored =
            MirrorRowCodes({reinterpret_cast<const uint8_t*>(record.data()), record.size()}, width);
        if (!mirrored)
            return false;
        write(at, *mirrored);
        at += rowLength;
    }
    return true;
}

PixelGrid MirroredGrid(const PixelGrid& pixels) {
    PixelGrid mirrored(pixels.width(), pixels.height(), pixels.paletteNumber());
    for (int y = 1; y <= pixels.height(); ++y)
        std::reverse_copy(pixels.row(y), pixels.row(y) + pixels.width(), mirrored.row(y));
    mirrored.markDecoded();
    return mirrored;
}

} // namespace

FlipOutcome FlipImage(Document& doc, FileChannel& archive, int32_t offset, FileOps& ops, FileChange* record) {
    if (!archive.isOpen())
        throw DatError("No archive is open: nothing was mirrored");
    const std::string fileName = archive.path().filename().string();
    const int64_t fileLength = archive.length();
    if (offset < 0 || int64_t{offset} + ImageHeaderLength > fileLength)
        return FlipOutcome::NotAnImage;
    const ImageHeader header = ReadImageHeader(archive, offset);
    if (header.tag != ImageTag)
        return FlipOutcome::NotAnImage;
    if (!archive.isWritable())
        throw DatError(fileName + ": the archive is read-only; the image was not mirrored");
    const ArchiveWriteLock lock(archive.path());
    CheckUnchangedOnDisk(archive);

    const int width = header.width;
    const int height = header.height;
    if (width == 0 || height == 0)
        return FlipOutcome::InPlace; // nothing to move

    // Rows must lie inside the chunk (and the file) to be changed in place.
    const int64_t rowsEnd = std::min(int64_t{offset} + int64_t{header.size} + 8, fileLength);
    const int64_t firstRow = int64_t{offset} + ImageHeaderLength;
    std::string oldRows;
    std::string newRows;
    auto collect = [&](int64_t rowOffset, const std::string& rowRecord) {
        oldRows += archive.read(rowOffset + 1, static_cast<int64_t>(rowRecord.size()));
        newRows += rowRecord;
    };
    if (MirrorRows(archive, firstRow, rowsEnd, width, height, collect)) {
        if (newRows == oldRows)
            return FlipOutcome::InPlace; // the mirror is the picture itself: nothing to write
        // Reversed codes may spell "Indx" where the index is searched for; the rewrite
        // splits such rows differently.
        if (!WriteWouldMisleadIndexSearch(archive, int64_t{doc.IndexPos} - 1, firstRow, newRows)) {
            const InPlaceStretch rows{firstRow, std::move(newRows)};
            const std::vector<PatchedStretch> written = WriteInPlace(archive, {&rows, 1}, ops);
            if (record)
                AppendChange(*record, ChangeInPlace(fileLength, written));
            return FlipOutcome::InPlace;
        }
    }

    // Some row cannot be mirrored code by code: mirror the pixels and encode them anew.
    int entry = NoEntry;
    for (int i = 0; i < doc.EntryCount && static_cast<size_t>(i) < doc.IndexTable.size() &&
                    static_cast<size_t>(i) < doc.EntryNames.size();
         ++i)
        if (doc.IndexTable[static_cast<size_t>(i)].offset == offset &&
            (entry == NoEntry || IsImageEntryName(doc.EntryNames[static_cast<size_t>(i)])))
            entry = i;
    const std::string what = fileName + ": the image at offset " + std::to_string(offset);
    if (entry == NoEntry)
        throw DatError(what + " is not listed in the index; it was not mirrored");
    try {
        CheckViewSize(what, width, height, 1);
        const DecodedImage decoded = DecodeImage(archive, offset);
        PixelGrid mirrored = MirroredGrid(decoded.pixels);
        if (decoded.reached.empty() && SameCells(mirrored, decoded.pixels))
            return FlipOutcome::InPlace; // symmetric: nothing changes
        ReplaceImageChunk(doc, archive, entry, mirrored, {}, ops, record);
    } catch (const DatError& error) {
        throw DatError(std::string("The image could not be mirrored: ") + error.what());
    }
    return FlipOutcome::Rewritten;
}

int FlipEntries(Document& doc, FileChannel& archive, const std::vector<int>& entries, FileOps& ops,
                FileChange* record) {
    // Only image entries are mirrored: another entry's chunk is left alone, even one
    // whose bytes happen to start like an image.
    const int count = std::min<int>(
        {doc.EntryCount, static_cast<int>(doc.EntryNames.size()), static_cast<int>(doc.IndexTable.size())});
    std::vector<int> images;
    for (int entry : entries)
        if (entry >= 0 && entry < count && IsImageEntryName(doc.EntryNames[static_cast<size_t>(entry)]))
            images.push_back(entry);
    if (images.empty())
        return 0;
    if (!archive.isOpen())
        throw DatError("No archive is open: nothing was mirrored");
    const std::string fileName = archive.path().filename().string();
    if (!archive.isWritable())
        throw DatError(fileName + ": the archive is read-only; the image was not mirrored");
    const ArchiveWriteLock lock(archive.path());
    CheckUnchangedOnDisk(archive);
    // Every entry must be an image before any is mirrored.
    for (int entry : images) {
        const int64_t offset = doc.IndexTable[static_cast<size_t>(entry)].offset;
        if (offset + ImageHeaderLength > archive.length() || archive.read(offset + 1, 4) != ImageTag)
            throw DatError(fileName + ": the chunk of " +
                           PrintableName(doc.EntryNames[static_cast<size_t>(entry)]) + " (entry " +
                           std::to_string(entry + 1) +
                           ") is not an image (its tag is not \"RLEi\"); "
                           "nothing was mirrored");
    }
    int mirrored = 0;
    // Entry numbers stay as they are through a rewrite; their offsets are read afresh.
    for (int entry : images)
        if (FlipImage(doc, archive, doc.IndexTable[static_cast<size_t>(entry)].offset, ops, record) !=
            FlipOutcome::NotAnImage)
            ++mirrored;
    return mirrored;
}

} // namespace dat
