#include "ArchiveEdit.h"
#include "archive/ByteReader.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/IndexLoader.h"
#include "host/ArchiveLock.h"
#include "host/AtomicReplace.h"
#include "host/DatError.h"
#include "host/RollbackJournal.h"
#include "host/Stretches.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/RowDecoder.h"
#include "image/RowEncoder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace dat {

namespace {

constexpr int64_t TagLength = 4;
constexpr int64_t NameFieldOffset = 8;  // in an image chunk, from its tag
constexpr size_t WidthFieldOffset = 20; // in an image chunk, from its tag; the height follows

std::string SizeText(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string BigEndian16Text(uint32_t value) {
    std::string text;
    AppendBigEndian16(text, static_cast<uint16_t>(value));
    return text;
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

// Calls each(record) for the row records laid end to end in records, in order; false when
// they do not end where records ends (a length field below 2 or past the end).
template <class Each> bool ForEachRowRecord(std::string_view records, Each each) {
    size_t at = 0;
    while (records.size() - at >= 2) {
        const size_t length = BigEndian16At(records, at);
        if (length < 2 || length > records.size() - at)
            return false;
        each(records.substr(at, length));
        at += length;
    }
    return at == records.size();
}

// A new image chunk: its fixed 26-byte head, then the row records.
class NewChunk {
public:
    // givenRows, when not empty, are the row records to write, end to end.
    NewChunk(std::string head26, const PixelGrid& grid, std::string_view givenRows)
        : head_(std::move(head26)), grid_(&grid), givenRows_(givenRows) {}
    // A chunk of given bytes, whatever its type: written as they are, never encoded again.
    static NewChunk Raw(std::string_view bytes) {
        NewChunk chunk;
        chunk.raw_ = bytes;
        chunk.isRaw_ = true;
        return chunk;
    }
    bool isRaw() const { return isRaw_; }

    // The rows are encoded once every check has passed. Given rows are used where they
    // are, not copied: rows_ holds rows only once one is encoded here.
    void encodeRows() {
        if (isRaw_ || !givenRows_.empty())
            return;
        const auto height = static_cast<size_t>(std::max(grid_->height(), 0));
        rows_.resize(height);
        for (size_t y = 0; y < height; ++y)
            rows_[y] = encode(static_cast<int>(y) + 1, RowEncoding{});
    }

    // Encodes row y (1-based) the next alternative way; false when none is left.
    bool splitDifferently(int y) {
        if (isRaw_)
            return false;
        const auto height = static_cast<size_t>(std::max(grid_->height(), 0));
        if (choices_.empty())
            choices_.assign(height, 0);
        int& choice = choices_[static_cast<size_t>(y - 1)];
        if (choice >= static_cast<int>(AlternativeEncodings.size()))
            return false;
        if (rows_.empty()) // the given rows, each kept until it is encoded again here
            ForEachRowRecord(givenRows_, [&](std::string_view record) { rows_.emplace_back(record); });
        rows_[static_cast<size_t>(y - 1)] = encode(y, AlternativeEncodings[static_cast<size_t>(choice)]);
        ++choice;
        return true;
    }

    int64_t rowBytes() const {
        int64_t total = 0;
        forEachRow([&](std::string_view row) { total += static_cast<int64_t>(row.size()); });
        return total;
    }

    // The whole chunk's length.
    int64_t length() const {
        return isRaw_ ? static_cast<int64_t>(raw_.size()) : rowBytes() + ImageHeaderLength;
    }

    // The whole chunk with its size field.
    std::string assemble() const {
        if (isRaw_)
            return std::string(raw_);
        std::string chunk = head_;
        chunk.reserve(static_cast<size_t>(ImageHeaderLength + rowBytes()));
        PutBigEndian32(chunk, 4, static_cast<uint32_t>(rowBytes() + ImageHeaderLength - 8));
        forEachRow([&](std::string_view row) { chunk += row; });
        return chunk;
    }

    void setName(const std::string& name4) { head_.replace(NameFieldOffset, 4, name4); }
    const PixelGrid& grid() const { return *grid_; }

private:
    NewChunk() = default;

    // The rows in order: the given records until one of them has been encoded again here.
    template <class Each> void forEachRow(Each each) const {
        if (rows_.empty())
            ForEachRowRecord(givenRows_, each);
        else
            for (const std::string& row : rows_)
                each(std::string_view(row));
    }

    std::string encode(int y, const RowEncoding& encoding) const {
        if (grid_->width() == 0)
            return std::string("\0\2", 2);
        return EncodeRow({grid_->row(y), static_cast<size_t>(grid_->width())}, encoding);
    }

    std::string head_;
    const PixelGrid* grid_ = nullptr;
    std::string_view givenRows_;
    std::string_view raw_;
    bool isRaw_ = false;
    std::vector<std::string> rows_;
    std::vector<int> choices_; // per row: how many alternatives were tried
};

// Where each row of a new chunk ends within it, read from the rows' length fields: not
// kept beside the chunk, which a batch of many small pictures would pay for.
std::vector<int64_t> RowEnds(std::string_view chunk) {
    std::vector<int64_t> ends;
    int64_t at = ImageHeaderLength;
    ForEachRowRecord(chunk.substr(static_cast<size_t>(ImageHeaderLength)), [&](std::string_view row) {
        at += static_cast<int64_t>(row.size());
        ends.push_back(at);
    });
    return ends;
}

// A stretch of the old file that the new file holds otherwise: a replaced or removed
// chunk, a patched name field or palette records, the index, or (oldLength 0) a place
// where a new chunk goes.
struct Cut {
    enum class Kind { Index, Image, Removal, NamePatch, Insertion, PaletteRecords, PaletteInsertion };
    Kind kind = Kind::Image;
    int64_t start = 0;
    int64_t oldLength = 0;
    int chunk = -1;    // Image, Insertion: the new chunk
    std::string bytes; // NamePatch, PaletteRecords, PaletteInsertion: the new bytes
    int entry = 0;     // whose chunk it is, for messages
    int order = 0;     // insertions at one place keep the order they were asked in
    int64_t end() const { return start + oldLength; }
    bool inserts() const { return kind == Kind::Insertion || kind == Kind::PaletteInsertion; }
};

// A stretch of the new file, in file order: bytes of the old file or new bytes.
struct Piece {
    bool copied = false;
    int64_t sourceOffset = 0; // copied
    int64_t length = 0;
    int cut = -1; // new bytes: the cut they stand for
    int64_t start = 0;
};

struct NewEntry {
    std::string name;
    int oldEntry = 0; // 0: added
    int addition = -1;
    int newPalette = -1;
};

struct EntryBlock {
    std::string bytes; // the index entries as they lie in the file, 16 bytes each
    std::string name(int i) const { return bytes.substr(16 * size_t(i - 1), EntryNameLength); }
    int32_t offset(int i) const { return static_cast<int32_t>(BigEndian32At(bytes, 16 * size_t(i - 1) + 8)); }
    int32_t length(int i) const {
        return static_cast<int32_t>(BigEndian32At(bytes, 16 * size_t(i - 1) + 12));
    }
};

class EditPlan {
public:
    EditPlan(Document& doc, FileChannel& archive, const ArchiveEdits& edits)
        : doc_(doc), archive_(archive), numbered_(NumberedFromOne(edits)), edits_(numbered_) {}

    void run(FileOps& ops, FileChange* record);

private:
    [[noreturn]] void refuse(const std::string& why) const {
        throw DatError(fileName_ + ": " + why + Refused);
    }
    // The plan numbers entries 1..count_, as messages name them; the document from 0.
    static ArchiveEdits NumberedFromOne(ArchiveEdits edits) {
        for (ArchiveEdits::ImageReplacement& edit : edits.replacements)
            ++edit.entry;
        for (int& entry : edits.removals)
            ++entry;
        for (ArchiveEdits::Rename& rename : edits.renames)
            ++rename.entry;
        for (ArchiveEdits::PaletteRecords& records : edits.paletteRecords)
            ++records.entry;
        for (ArchiveEdits::RawReplacement& edit : edits.rawReplacements)
            ++edit.entry;
        for (int& entry : edits.newOrder)
            ++entry;
        return edits;
    }
    const IndexRow& rowOf(int entry) const { return doc_.IndexTable[static_cast<size_t>(entry - 1)]; }
    const std::string& nameAt(int entry) const { return doc_.EntryNames[static_cast<size_t>(entry - 1)]; }
    std::vector<int> damagedEntries() const {
        std::vector<int> damaged;
        for (int entry : doc_.DamagedEntries)
            damaged.push_back(entry + 1);
        return damaged;
    }
    std::string nameOf(int entry) const { return PrintableName(nameAt(entry)); }
    void checkEntryNumber(int entry, const char* verb) const;
    void checkIndex();
    void planReplacements();
    void planRemovals();
    void planRenames();
    void planPaletteRecords();
    void planRawReplacements();
    void planAdditions();
    std::vector<int> keptOrder() const;
    int newEntryCount() const;
    void placeNewEntries();
    void planNames();
    void checkCuts();
    void checkEntriesAgainstCuts() const;
    void layOut();
    std::string indexBytes() const;
    std::string_view cutBytes(int cut) const;
    void forEachStretch(int64_t from, int64_t to,
                        const std::function<void(int64_t first, std::string_view bytes)>& bytesAt) const;
    std::string spanBytes(int64_t from, int64_t to) const;
    std::vector<int64_t> tagsIn(int64_t from, int64_t to) const;
    void assembleWithoutFalseIndex();
    void checkVersionHead() const;
    void write(ScratchWriter& out) const;
    FileChange change() const;
    bool keepsEveryBytePlace() const;
    void readBack(const std::filesystem::path& scratch, Document& loaded) const;

    static constexpr const char* Refused = "; nothing was written";

    Document& doc_;
    FileChannel& archive_;
    const ArchiveEdits numbered_;
    const ArchiveEdits& edits_;
    std::string fileName_;
    int count_ = 0;
    int64_t fileLength_ = 0;
    int64_t indexOffset_ = 0;
    int64_t indexLength_ = 0;
    std::string indexHead_;
    EntryBlock entries_;
    bool fromEnd_ = false;

    std::vector<bool> removed_;
    std::map<int, std::string> renamed_;
    std::vector<NewChunk> chunks_;
    std::vector<std::string> chunkBytes_;
    std::vector<std::string> chunkFaults_; // what a false "Indx" in a chunk's name field is
    std::vector<Cut> cuts_;
    std::vector<NewEntry> newEntries_;
    std::vector<Piece> pieces_;
    std::vector<int64_t> cutStarts_; // new offset of each cut's bytes
    int64_t newLength_ = 0;
    int64_t newIndexOffset_ = 0;
    std::vector<IndexRow> newTable_;
    std::string indexBytes_;
};

void EditPlan::checkEntryNumber(int entry, const char* verb) const {
    if (entry < 1 || entry > count_)
        refuse("there is no entry " + std::to_string(entry) + " to " + verb);
}

void EditPlan::checkIndex() {
    indexOffset_ = int64_t{doc_.IndexPos} - 1;
    indexLength_ = IndexHeaderLength + int64_t{IndexEntryLength} * count_;
    if (indexOffset_ < 0 || indexOffset_ + indexLength_ > fileLength_)
        refuse("the index runs past the end of the file");
    indexHead_ = archive_.read(indexOffset_ + 1, IndexHeaderLength);
    entries_.bytes = archive_.read(indexOffset_ + 1 + IndexHeaderLength, int64_t{IndexEntryLength} * count_);
    const int fileCount = BigEndian16At(indexHead_, 8);
    bool sameIndex = indexHead_.compare(0, 4, IndexTag) == 0 && fileCount == count_;
    for (int i = 1; sameIndex && i <= count_; ++i)
        sameIndex =
            entries_.offset(i) == rowOf(i).offset && entries_.length(i) == rowOf(i).length &&
            nameAt(i).compare(0, std::string::npos, entries_.bytes, 16 * size_t(i - 1), EntryNameLength) == 0;
    if (!sameIndex)
        refuse("the archive has changed since it was opened; open it again");
}

void EditPlan::planReplacements() {
    std::set<int64_t> replacedOffsets;
    for (const ArchiveEdits::ImageReplacement& edit : edits_.replacements) {
        const int entry = edit.entry;
        const std::string entryName = nameOf(entry);
        const PixelGrid& grid = *edit.grid;
        const std::string_view rows = edit.rowRecords;
        const int64_t chunkOffset = rowOf(entry).offset;
        const ImageHeader header = ReadImageHeader(archive_, chunkOffset);
        if (!IsImageEntryName(nameAt(entry)) || header.tag != ImageTag)
            refuse(entryName + " is not an image");
        if (grid.width() < 0 || grid.height() < 0 || grid.width() > MaxImageSide ||
            grid.height() > MaxImageSide)
            refuse("the new picture of " + entryName + " is " + SizeText(grid.width(), grid.height()) +
                   " pixels, larger than an image can be (" + std::to_string(MaxImageSide) + " a side)");
        size_t rowCount = 0;
        if (!ForEachRowRecord(rows, [&](std::string_view) { ++rowCount; }))
            refuse("an encoded row of the new image is malformed");
        if (!rows.empty() && rowCount != static_cast<size_t>(grid.height()))
            refuse(std::to_string(rowCount) + " rows were encoded for an image of " +
                   std::to_string(grid.height()));
        const int64_t oldChunkLength = int64_t{header.size} + 8;
        if (chunkOffset < 0 || chunkOffset + oldChunkLength > fileLength_)
            refuse("the chunk of " + entryName + " runs past the end of the file");
        if (!replacedOffsets.insert(chunkOffset).second)
            refuse(entryName + " shares its chunk with another image replaced at the same time");
        Cut cut;
        cut.kind = Cut::Kind::Image;
        cut.start = chunkOffset;
        cut.oldLength = oldChunkLength;
        cut.chunk = static_cast<int>(chunks_.size());
        cut.entry = entry;
        cuts_.push_back(cut);
        // A picture of another size keeps every header byte but its width and height.
        std::string head = archive_.read(chunkOffset + 1, ImageHeaderLength);
        head.replace(WidthFieldOffset, 2, BigEndian16Text(static_cast<uint32_t>(grid.width())));
        head.replace(WidthFieldOffset + 2, 2, BigEndian16Text(static_cast<uint32_t>(grid.height())));
        chunks_.emplace_back(std::move(head), grid, edit.rowRecords);
        chunkFaults_.emplace_back();
    }
}

void EditPlan::planRemovals() {
    removed_.assign(static_cast<size_t>(count_) + 1, false);
    for (int entry : edits_.removals) {
        checkEntryNumber(entry, "delete");
        if (removed_[static_cast<size_t>(entry)])
            refuse(nameOf(entry) + " is deleted twice");
        removed_[static_cast<size_t>(entry)] = true;
    }
    const std::vector<int> damagedList = damagedEntries();
    const std::set<int> damaged(damagedList.begin(), damagedList.end());
    // Chunks that lose their last entry, by offset: the longest length listed for them.
    std::map<int64_t, std::pair<int64_t, int>> leaving;
    for (int entry : edits_.removals) {
        const IndexRow& row = rowOf(entry);
        if (row.offset == indexOffset_)
            refuse(nameOf(entry) + " is the index; the index cannot be deleted");
        if ((damaged.count(entry) && int64_t{row.offset} + row.length > fileLength_) || row.length == 0)
            continue; // a chunk cut off by the end of the file: its bytes stay where they are
        auto [at, fresh] = leaving.try_emplace(row.offset, row.length, entry);
        if (!fresh && row.length > at->second.first)
            at->second = {row.length, entry};
    }
    for (int i = 1; i <= count_; ++i)
        if (!removed_[static_cast<size_t>(i)])
            leaving.erase(rowOf(i).offset);
    for (const auto& [offset, chunk] : leaving) {
        Cut cut;
        cut.kind = Cut::Kind::Removal;
        cut.start = offset;
        cut.oldLength = chunk.first;
        cut.entry = chunk.second;
        cuts_.push_back(cut);
    }
}

void EditPlan::planRenames() {
    std::map<int64_t, std::pair<std::string, int>> headerNames; // chunk offset -> new name field
    for (const ArchiveEdits::Rename& rename : edits_.renames) {
        const int entry = rename.entry;
        checkEntryNumber(entry, "rename");
        if (removed_[static_cast<size_t>(entry)])
            refuse(nameOf(entry) + " is deleted and renamed at once");
        if (rename.newName.size() != static_cast<size_t>(EntryNameLength))
            refuse("\"" + PrintableName(rename.newName) + "\" is not an entry name of 8 characters");
        if (!renamed_.emplace(entry, rename.newName).second)
            refuse(nameOf(entry) + " is renamed twice");
        const IndexRow& row = rowOf(entry);
        const bool image = IsImageEntryName(nameAt(entry)) && row.length >= ImageHeaderLength &&
                           ReadImageHeader(archive_, row.offset).tag == ImageTag;
        if (!image)
            continue;
        const std::string field = rename.newName.substr(0, 4);
        auto [at, fresh] = headerNames.try_emplace(row.offset, field, entry);
        if (!fresh && at->second.first != field)
            refuse(nameOf(entry) + " and " + nameOf(at->second.second) +
                   " share one chunk, whose name field cannot take both names");
    }
    for (const auto& [offset, named] : headerNames) {
        // A replaced chunk takes the name in its new head.
        const int64_t chunkOffset = offset;
        auto replaced = std::find_if(cuts_.begin(), cuts_.end(), [&](const Cut& c) {
            return c.kind == Cut::Kind::Image && c.start == chunkOffset;
        });
        if (replaced != cuts_.end()) {
            if (chunks_[static_cast<size_t>(replaced->chunk)].isRaw())
                refuse("the chunk of " + nameOf(named.second) + " is replaced as it is and renamed at once");
            chunks_[static_cast<size_t>(replaced->chunk)].setName(named.first);
            chunkFaults_[static_cast<size_t>(replaced->chunk)] = renamed_[named.second];
            continue;
        }
        if (archive_.read(offset + NameFieldOffset + 1, 4) == named.first)
            continue;
        Cut cut;
        cut.kind = Cut::Kind::NamePatch;
        cut.start = offset + NameFieldOffset;
        cut.oldLength = 4;
        cut.bytes = named.first;
        cut.entry = named.second;
        cuts_.push_back(cut);
    }
}

void EditPlan::planAdditions() {
    if (edits_.additions.empty() && edits_.rawAdditions.empty() && edits_.newPalettes.empty())
        return;
    // After the last chunk that lies before the index (before the index itself when none does).
    int64_t insertAt = -1;
    for (int i = 1; i <= count_; ++i) {
        const IndexRow& row = rowOf(i);
        const int64_t end = int64_t{row.offset} + row.length;
        if (row.offset < indexOffset_ && end <= indexOffset_)
            insertAt = std::max(insertAt, end);
    }
    if (insertAt < 0)
        insertAt = indexOffset_;
    int order = 0;
    for (const ArchiveEdits::NewImage& addition : edits_.additions) {
        const PixelGrid& grid = *addition.grid;
        if (grid.width() > MaxImageSide || grid.height() > MaxImageSide)
            refuse("a picture of " + SizeText(grid.width(), grid.height()) +
                   " pixels is larger than an image can be (" + std::to_string(MaxImageSide) + " a side)");
        if (addition.paletteField.size() != 4)
            refuse("the palette field \"" + PrintableName(addition.paletteField) + "\" is not 4 characters");
        std::string head = std::string(ImageTag) + std::string(4, '\0') + addition.entryName.substr(0, 4) +
                           addition.paletteField + std::string(4, '\0') + BigEndian16Text(grid.width()) +
                           BigEndian16Text(grid.height()) + std::string(2, '\0');
        Cut cut;
        cut.kind = Cut::Kind::Insertion;
        cut.start = insertAt;
        cut.chunk = static_cast<int>(chunks_.size());
        cut.order = order++;
        cuts_.push_back(cut);
        chunks_.emplace_back(head, grid, std::string_view());
        chunkFaults_.push_back(addition.entryName);
    }
    for (const ArchiveEdits::NewRawEntry& addition : edits_.rawAdditions) {
        if (static_cast<int64_t>(addition.bytes.size()) > MaxOffsetOrLength)
            refuse("the chunk for " + PrintableName(addition.entryName) + " is longer than 2 GiB");
        Cut cut;
        cut.kind = Cut::Kind::Insertion;
        cut.start = insertAt;
        cut.chunk = static_cast<int>(chunks_.size());
        cut.order = order++;
        cuts_.push_back(cut);
        chunks_.push_back(NewChunk::Raw(addition.bytes));
        chunkFaults_.push_back(addition.entryName);
    }
    for (const ArchiveEdits::NewPalette& palette : edits_.newPalettes) {
        if (palette.chunk.size() < static_cast<size_t>(PaletteChunkMinimumLength) ||
            palette.chunk.compare(0, TagLength, PaletteTag) != 0)
            refuse("the new palette " + PrintableName(palette.entryName) + " is not a whole \"CPal\" chunk");
        Cut cut;
        cut.kind = Cut::Kind::PaletteInsertion;
        cut.start = insertAt;
        cut.bytes = palette.chunk;
        cut.order = order++;
        cuts_.push_back(cut);
    }
}

void EditPlan::planPaletteRecords() {
    std::set<int64_t> patched;
    for (const ArchiveEdits::PaletteRecords& edit : edits_.paletteRecords) {
        const int entry = edit.entry;
        checkEntryNumber(entry, "change the colours of");
        if (removed_[static_cast<size_t>(entry)])
            refuse(nameOf(entry) + " is deleted and its colours changed at once");
        const IndexRow& row = rowOf(entry);
        const int64_t offset = row.offset;
        if (!IsPaletteEntryName(nameAt(entry)) || row.length < PaletteChunkMinimumLength ||
            offset + row.length > fileLength_ || archive_.read(offset + 1, TagLength) != PaletteTag)
            refuse("the chunk of " + nameOf(entry) + " is not a whole \"CPal\" chunk of 256 colours");
        if (edit.records.size() != size_t{256} * ColourRecordLength)
            refuse(std::to_string(edit.records.size()) + " bytes of colour records were given for " +
                   nameOf(entry));
        if (!patched.insert(offset).second)
            refuse("the colours of the chunk of " + nameOf(entry) + " are changed twice");
        Cut cut;
        cut.kind = Cut::Kind::PaletteRecords;
        cut.start = offset + PaletteColoursOffset;
        cut.oldLength = static_cast<int64_t>(edit.records.size());
        cut.bytes = edit.records;
        cut.entry = entry;
        cuts_.push_back(cut);
    }
}

// The chunk an entry lists, as its index row gives it, takes the bytes given.
void EditPlan::planRawReplacements() {
    for (const ArchiveEdits::RawReplacement& edit : edits_.rawReplacements) {
        const int entry = edit.entry;
        const IndexRow& row = rowOf(entry);
        if (removed_[static_cast<size_t>(entry)])
            refuse(nameOf(entry) + " is deleted and replaced at once");
        if (row.offset == indexOffset_)
            refuse(nameOf(entry) + " lists the index; the index is not replaced as a chunk");
        if (int64_t{row.offset} + row.length > fileLength_)
            refuse("the chunk of " + nameOf(entry) + " runs past the end of the file");
        if (static_cast<int64_t>(edit.bytes.size()) > MaxOffsetOrLength)
            refuse("the chunk for " + nameOf(entry) + " is longer than 2 GiB");
        // Entries that start there follow the new chunk, so they must list all of it (those of
        // no bytes list none of it, before and after).
        for (int i = 1; i <= count_; ++i)
            if (!removed_[static_cast<size_t>(i)] && rowOf(i).offset == row.offset &&
                rowOf(i).length != row.length && rowOf(i).length != 0)
                refuse(nameOf(entry) + " and " + nameOf(i) +
                       " list one chunk with different lengths; it cannot be replaced for one of them");
        Cut cut;
        cut.kind = Cut::Kind::Image;
        cut.start = row.offset;
        cut.oldLength = row.length;
        cut.chunk = static_cast<int>(chunks_.size());
        cut.entry = entry;
        cuts_.push_back(cut);
        chunks_.push_back(NewChunk::Raw(edit.bytes));
        chunkFaults_.push_back(nameAt(entry));
    }
}

// The entries that stay, in the order of the new index.
std::vector<int> EditPlan::keptOrder() const {
    std::vector<int> order;
    if (edits_.newOrder.empty()) {
        for (int i = 1; i <= count_; ++i)
            order.push_back(i);
    } else {
        const int listable = count_ + newEntryCount();
        std::vector<bool> listed(static_cast<size_t>(listable) + 1, false);
        for (int entry : edits_.newOrder) {
            if (entry < 1 || entry > listable || listed[static_cast<size_t>(entry)])
                refuse("the new order of the index does not list every entry once");
            listed[static_cast<size_t>(entry)] = true;
        }
        if (edits_.newOrder.size() != static_cast<size_t>(count_) &&
            edits_.newOrder.size() != static_cast<size_t>(listable))
            refuse("the new order of the index does not list every entry once");
        order = edits_.newOrder;
        std::erase_if(order, [&](int entry) { return entry > count_; });
    }
    std::erase_if(order, [&](int entry) { return removed_[static_cast<size_t>(entry)]; });
    return order;
}

int EditPlan::newEntryCount() const {
    return static_cast<int>(edits_.additions.size() + edits_.rawAdditions.size() + edits_.newPalettes.size());
}

// The new entries where the order lists them, among the others.
void EditPlan::placeNewEntries() {
    const int additionCount = static_cast<int>(edits_.additions.size() + edits_.rawAdditions.size());
    std::map<int, NewEntry> byListedNumber;
    for (NewEntry& entry : newEntries_) {
        const int listed = entry.oldEntry != 0     ? entry.oldEntry
                           : entry.newPalette >= 0 ? count_ + 1 + additionCount + entry.newPalette
                                                   : count_ + 1 + entry.addition;
        byListedNumber.emplace(listed, std::move(entry));
    }
    newEntries_.clear();
    for (int listed : edits_.newOrder)
        if (auto entry = byListedNumber.find(listed); entry != byListedNumber.end())
            newEntries_.push_back(std::move(entry->second));
}

// The entry table of the new index, and the names it must not hold twice.
void EditPlan::planNames() {
    newEntries_.reserve(static_cast<size_t>(count_) + edits_.additions.size() + edits_.rawAdditions.size());
    for (int i : keptOrder()) {
        auto renamed = renamed_.find(i);
        newEntries_.push_back({renamed != renamed_.end() ? renamed->second : entries_.name(i), i, -1});
    }
    int number = 0;
    for (const ArchiveEdits::NewImage& addition : edits_.additions) {
        if (addition.entryName.size() != static_cast<size_t>(EntryNameLength))
            refuse("\"" + PrintableName(addition.entryName) + "\" is not an entry name of 8 characters");
        newEntries_.push_back({addition.entryName, 0, number++});
    }
    number = 0;
    for (const ArchiveEdits::NewRawEntry& addition : edits_.rawAdditions) {
        if (addition.entryName.size() != static_cast<size_t>(EntryNameLength))
            refuse("\"" + PrintableName(addition.entryName) + "\" is not an entry name of 8 characters");
        newEntries_.push_back({addition.entryName, 0, static_cast<int>(edits_.additions.size()) + number++});
    }
    number = 0;
    for (const ArchiveEdits::NewPalette& palette : edits_.newPalettes) {
        if (palette.entryName.size() != static_cast<size_t>(EntryNameLength))
            refuse("\"" + PrintableName(palette.entryName) + "\" is not an entry name of 8 characters");
        newEntries_.push_back({palette.entryName, 0, -1, number++});
    }
    if (newEntries_.size() > static_cast<size_t>(MaxEntryCount))
        refuse("an archive holds at most " + std::to_string(MaxEntryCount) + " entries");
    if (edits_.newOrder.size() > static_cast<size_t>(count_))
        placeNewEntries();
    if (edits_.additions.empty() && edits_.rawAdditions.empty() && edits_.renames.empty() &&
        edits_.newPalettes.empty())
        return;
    // A new or changed name must not be another entry's; names the archive already
    // holds twice stay as they are.
    std::map<std::string, int> uses;
    for (const NewEntry& entry : newEntries_)
        ++uses[entry.name];
    for (const NewEntry& entry : newEntries_) {
        const bool chosen = entry.oldEntry == 0 || renamed_.count(entry.oldEntry);
        if (!chosen || uses[entry.name] < 2)
            continue;
        const bool unchanged = entry.oldEntry != 0 && entry.name == entries_.name(entry.oldEntry);
        if (!unchanged)
            refuse("the name " + PrintableName(entry.name) + " is taken");
    }
}

void EditPlan::checkCuts() {
    Cut index;
    index.kind = Cut::Kind::Index;
    index.start = indexOffset_;
    index.oldLength = indexLength_;
    cuts_.push_back(index);
    std::stable_sort(cuts_.begin(), cuts_.end(), [](const Cut& a, const Cut& b) {
        if (a.start != b.start)
            return a.start < b.start;
        if ((a.oldLength > 0) != (b.oldLength > 0))
            return a.oldLength == 0; // a new chunk goes before what starts where it goes
        return a.order < b.order;
    });
    auto owner = [&](const Cut& cut) {
        if (cut.inserts())
            return std::string("the place of the new chunk");
        return cut.kind == Cut::Kind::Index ? std::string("the index") : "the chunk of " + nameOf(cut.entry);
    };
    const Cut* previous = nullptr;
    for (const Cut& cut : cuts_) {
        if (previous && previous->end() > cut.start) {
            const Cut& first = previous->kind == Cut::Kind::Index ? cut : *previous;
            const Cut& second = previous->kind == Cut::Kind::Index ? *previous : cut;
            refuse(owner(first) + " overlaps " + owner(second));
        }
        if (cut.oldLength > 0)
            previous = &cut;
    }
}

// Entries that remain must not start inside a stretch that changes, nor reach into one:
// their bytes would be cut apart.
void EditPlan::checkEntriesAgainstCuts() const {
    const bool indexResized = static_cast<int64_t>(newEntries_.size()) != count_;
    std::vector<const Cut*> changing;
    for (const Cut& cut : cuts_) {
        const bool changes = cut.kind == Cut::Kind::Image || cut.kind == Cut::Kind::Removal ||
                             cut.inserts() || (cut.kind == Cut::Kind::Index && indexResized);
        if (changes)
            changing.push_back(&cut);
    }
    // Sorted by start and never overlapping, the cuts end in order too.
    std::vector<int64_t> ends;
    ends.reserve(changing.size());
    for (const Cut* cut : changing)
        ends.push_back(cut->end());
    for (int i = 1; i <= count_; ++i) {
        if (removed_[static_cast<size_t>(i)])
            continue;
        const int64_t offset = rowOf(i).offset;
        const int64_t end = offset + rowOf(i).length;
        // The first cut that ends at or after the entry's start (an insertion ends where it starts).
        const auto first = std::lower_bound(ends.begin(), ends.end(), offset) - ends.begin();
        for (size_t k = static_cast<size_t>(first); k < changing.size(); ++k) {
            const Cut* cut = changing[k];
            if (cut->start >= end)
                break;
            const bool startsInside = offset > cut->start && offset < cut->end();
            const bool reachesInto = offset < cut->start && end > cut->start;
            if (!startsInside && !reachesInto)
                continue;
            if (cut->kind == Cut::Kind::Index)
                refuse("the chunk of " + nameOf(i) + " overlaps the index");
            if (cut->inserts())
                refuse("the chunk of " + nameOf(i) + " reaches over the place of the new chunk");
            refuse("the chunk of " + nameOf(cut->entry) + " overlaps the chunk of " + nameOf(i));
        }
    }
}

int64_t CutNewLength(const Cut& cut, const std::vector<std::string>& chunkBytes, int64_t indexLength) {
    switch (cut.kind) {
    case Cut::Kind::Index:
        return indexLength;
    case Cut::Kind::Image:
    case Cut::Kind::Insertion:
        return static_cast<int64_t>(chunkBytes[static_cast<size_t>(cut.chunk)].size());
    case Cut::Kind::Removal:
        return 0;
    case Cut::Kind::NamePatch:
        return 4;
    case Cut::Kind::PaletteRecords:
    case Cut::Kind::PaletteInsertion:
        return static_cast<int64_t>(cut.bytes.size());
    }
    return 0;
}

// The new file as pieces, the new position of every cut and the new entry table.
void EditPlan::layOut() {
    const int64_t newIndexLength =
        IndexHeaderLength + int64_t{IndexEntryLength} * int64_t(newEntries_.size());
    pieces_.clear();
    cutStarts_.assign(cuts_.size(), 0);
    int64_t from = 0; // in the old file
    int64_t at = 0;   // in the new file
    auto copy = [&](int64_t to) {
        if (to > from) {
            pieces_.push_back({true, from, to - from, -1, at});
            at += to - from;
        }
        from = to;
    };
    for (size_t c = 0; c < cuts_.size(); ++c) {
        const Cut& cut = cuts_[c];
        copy(cut.start);
        const int64_t length = CutNewLength(cut, chunkBytes_, newIndexLength);
        cutStarts_[c] = at;
        pieces_.push_back({false, 0, length, static_cast<int>(c), at});
        at += length;
        from = cut.end();
    }
    copy(fileLength_);
    newLength_ = at;

    // Old offsets map through the cuts: an offset at or after a cut's end moves with it.
    std::vector<int64_t> ends;
    std::vector<int64_t> shifts;
    for (size_t c = 0; c < cuts_.size(); ++c) {
        ends.push_back(cuts_[c].end());
        shifts.push_back(cutStarts_[c] + CutNewLength(cuts_[c], chunkBytes_, newIndexLength) -
                         cuts_[c].end());
    }
    auto moved = [&](int64_t offset) {
        const auto after = std::upper_bound(ends.begin(), ends.end(), offset);
        return after == ends.begin() ? offset
                                     : offset + shifts[static_cast<size_t>(after - ends.begin() - 1)];
    };
    std::map<int64_t, size_t> cutAt; // old start of an image or index cut -> cut
    for (size_t c = 0; c < cuts_.size(); ++c)
        if (cuts_[c].kind == Cut::Kind::Image || cuts_[c].kind == Cut::Kind::Index)
            cutAt[cuts_[c].start] = c;
    // New pictures and raw chunks, in the order asked, then new palettes.
    const size_t additionCount = edits_.additions.size() + edits_.rawAdditions.size();
    std::vector<int64_t> insertionStarts(additionCount + edits_.newPalettes.size());
    for (size_t c = 0; c < cuts_.size(); ++c)
        if (cuts_[c].inserts())
            insertionStarts[static_cast<size_t>(cuts_[c].order)] = cutStarts_[c];

    const uint32_t oldSize = BigEndian32At(indexHead_, 4);
    uint32_t newSize = oldSize;
    if (oldSize == static_cast<uint32_t>(indexLength_))
        newSize = static_cast<uint32_t>(newIndexLength);
    else if (oldSize == static_cast<uint32_t>(indexLength_ - 8))
        newSize = static_cast<uint32_t>(newIndexLength - 8);
    newTable_.assign(1, {static_cast<int32_t>(newEntries_.size()), static_cast<int32_t>(newSize)});
    for (const NewEntry& entry : newEntries_) {
        if (entry.newPalette >= 0) {
            const size_t palette = static_cast<size_t>(entry.newPalette);
            newTable_.push_back({static_cast<int32_t>(insertionStarts[additionCount + palette]),
                                 static_cast<int32_t>(edits_.newPalettes[palette].chunk.size())});
            continue;
        }
        if (entry.oldEntry == 0) {
            // The new chunks follow the replaced ones, in the order of the additions.
            const size_t addition = static_cast<size_t>(entry.addition);
            const int64_t length =
                static_cast<int64_t>(chunkBytes_[chunks_.size() - additionCount + addition].size());
            newTable_.push_back(
                {static_cast<int32_t>(insertionStarts[addition]), static_cast<int32_t>(length)});
            continue;
        }
        const IndexRow& old = rowOf(entry.oldEntry);
        auto cut = cutAt.find(old.offset);
        // An entry of no bytes lists none of a chunk replaced where it starts.
        if (cut == cutAt.end() || (old.length == 0 && cuts_[cut->second].entry != entry.oldEntry)) {
            newTable_.push_back({static_cast<int32_t>(moved(old.offset)), old.length});
            continue;
        }
        const size_t c = cut->second;
        const int64_t newLength = CutNewLength(cuts_[c], chunkBytes_, newIndexLength);
        // An entry that lists the index itself follows its length.
        const bool listsIndex = cuts_[c].kind == Cut::Kind::Index;
        const int64_t length = !listsIndex                  ? newLength
                               : old.length == indexLength_ ? newIndexLength
                                                            : old.length;
        newTable_.push_back({static_cast<int32_t>(cutStarts_[c]), static_cast<int32_t>(length)});
    }
    for (size_t c = 0; c < cuts_.size(); ++c)
        if (cuts_[c].kind == Cut::Kind::Index)
            newIndexOffset_ = cutStarts_[c];
    indexBytes_ = indexBytes();
}

std::string EditPlan::indexBytes() const {
    std::string index = indexHead_;
    PutBigEndian32(index, 4, static_cast<uint32_t>(newTable_[0].length));
    index.replace(8, 2, BigEndian16Text(static_cast<uint32_t>(newEntries_.size())));
    index.reserve(static_cast<size_t>(IndexHeaderLength) + IndexEntryLength * newEntries_.size());
    std::string field(4, '\0');
    for (size_t i = 0; i < newEntries_.size(); ++i) {
        index += newEntries_[i].name;
        PutBigEndian32(field, 0, static_cast<uint32_t>(newTable_[i + 1].offset));
        index += field;
        PutBigEndian32(field, 0, static_cast<uint32_t>(newTable_[i + 1].length));
        index += field;
    }
    return index;
}

std::string_view EditPlan::cutBytes(int c) const {
    const Cut& cut = cuts_[static_cast<size_t>(c)];
    switch (cut.kind) {
    case Cut::Kind::Index:
        return indexBytes_;
    case Cut::Kind::Image:
    case Cut::Kind::Insertion:
        return chunkBytes_[static_cast<size_t>(cut.chunk)];
    case Cut::Kind::NamePatch:
    case Cut::Kind::PaletteRecords:
    case Cut::Kind::PaletteInsertion:
        return cut.bytes;
    case Cut::Kind::Removal:
        return {};
    }
    return {};
}

// Calls bytesAt(first, bytes) for each stretch of the new file in [from, to), in order,
// with the bytes where they lie: new ones in place, those copied from the old file read.
void EditPlan::forEachStretch(
    int64_t from, int64_t to,
    const std::function<void(int64_t first, std::string_view bytes)>& bytesAt) const {
    auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), from,
                                  [](int64_t at, const Piece& p) { return at < p.start; });
    if (piece != pieces_.begin())
        --piece;
    for (; piece != pieces_.end() && piece->start < to; ++piece) {
        const int64_t first = std::max(from, piece->start);
        const int64_t last = std::min(to, piece->start + piece->length);
        if (first >= last)
            continue;
        if (piece->copied)
            bytesAt(first, archive_.read(piece->sourceOffset + (first - piece->start) + 1, last - first));
        else
            bytesAt(first, cutBytes(piece->cut)
                               .substr(static_cast<size_t>(first - piece->start),
                                       static_cast<size_t>(last - first)));
    }
}

// The bytes of the new file in [from, to).
std::string EditPlan::spanBytes(int64_t from, int64_t to) const {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(std::max<int64_t>(to - from, 0)));
    forEachStretch(from, to, [&](int64_t, std::string_view stretch) { bytes += stretch; });
    return bytes;
}

// Where "Indx" begins in the bytes of the new file in [from, to), in order. They are
// searched where they lie, not gathered first: a new chunk may be megabytes.
std::vector<int64_t> EditPlan::tagsIn(int64_t from, int64_t to) const {
    std::vector<int64_t> hits;
    forEachStretch(from, to, [&](int64_t first, std::string_view bytes) {
        for (size_t hit = bytes.find(IndexTag); hit != std::string_view::npos;
             hit = bytes.find(IndexTag, hit + 1))
            hits.push_back(first + static_cast<int64_t>(hit));
        // A tag that begins in this stretch and ends in a later one.
        const int64_t last = first + static_cast<int64_t>(bytes.size());
        if (last < to) {
            const int64_t windowStart = std::max(first, last - (TagLength - 1));
            const std::string window = spanBytes(windowStart, std::min(to, last + TagLength - 1));
            for (size_t hit = window.find(IndexTag); hit != std::string::npos;
                 hit = window.find(IndexTag, hit + 1))
                if (windowStart + static_cast<int64_t>(hit) < last)
                    hits.push_back(windowStart + static_cast<int64_t>(hit));
        }
    });
    return hits;
}

// Lays the new file out until no "Indx" in or at the edges of what is new would mislead
// the index search: rows of new images are encoded again; anything else is refused.
void EditPlan::assembleWithoutFalseIndex() {
    constexpr int MaxRounds = 64;
    const std::string imageFault =
        fileName_ +
        ": the new image's bytes would spell \"Indx\" where the index is searched for, "
        "however its rows are encoded" +
        Refused;
    auto nameFault = [&](const std::string& name) {
        return fileName_ + ": the name " + PrintableName(name) +
               " would spell \"Indx\" where the index is searched for" + Refused;
    };
    chunkBytes_.resize(chunks_.size());
    for (int round = 0; round < MaxRounds; ++round) {
        for (size_t k = 0; k < chunks_.size(); ++k)
            chunkBytes_[k] = chunks_[k].assemble();
        layOut();
        checkVersionHead();
        if (newLength_ > MaxOffsetOrLength)
            refuse(edits_.additions.empty() && edits_.removals.empty()
                       ? "the new image would make the archive larger than 2 GiB"
                       : "the archive would grow beyond 2 GiB");
        auto misleads = [&](int64_t at) {
            if (at + TagLength > newLength_)
                return false;
            return fromEnd_ ? at > newIndexOffset_ : at < newIndexOffset_;
        };

        // Stretches around every new piece and every place where removed bytes met.
        // Searched from the start, nothing inside or after the index can be taken for it.
        std::vector<std::pair<int64_t, int64_t>> spans;
        for (const Piece& piece : pieces_) {
            if (piece.copied)
                continue;
            const bool index = cuts_[static_cast<size_t>(piece.cut)].kind == Cut::Kind::Index;
            const int64_t length = index && !fromEnd_ ? 0 : piece.length;
            spans.emplace_back(std::max<int64_t>(0, piece.start - 3),
                               std::min(newLength_, piece.start + length + 3));
        }
        std::vector<std::pair<int64_t, int64_t>> merged;
        for (const auto& span : spans) {
            if (!merged.empty() && span.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, span.second);
            else
                merged.push_back(span);
        }

        std::vector<std::pair<int, int>> rowsToSplit; // chunk, row
        std::string fault;
        for (const auto& [from, to] : merged) {
            for (const int64_t at : tagsIn(from, to)) {
                if (!misleads(at))
                    continue;
                bool touchedRow = false;
                std::string matchFault;
                for (const Piece& piece : pieces_) {
                    if (piece.copied)
                        continue;
                    const bool touches = piece.length > 0
                                             ? piece.start < at + TagLength && piece.start + piece.length > at
                                             : piece.start > at && piece.start < at + TagLength;
                    if (!touches)
                        continue;
                    const Cut& cut = cuts_[static_cast<size_t>(piece.cut)];
                    const int64_t first = at - piece.start; // within the piece
                    if (cut.kind == Cut::Kind::Image || cut.kind == Cut::Kind::Insertion) {
                        const auto chunk = static_cast<size_t>(cut.chunk);
                        if (chunks_[chunk].isRaw()) { // given bytes are never changed here
                            if (matchFault.empty())
                                matchFault = fileName_ + ": the chunk given for " +
                                             PrintableName(chunkFaults_[chunk]) +
                                             " would spell \"Indx\" where the index is searched for" +
                                             Refused;
                            continue;
                        }
                        const std::vector<int64_t> rowEnds = RowEnds(chunkBytes_[chunk]);
                        int64_t rowStart = ImageHeaderLength;
                        bool touchedHere = false;
                        for (size_t y = 0; y < rowEnds.size(); ++y) {
                            if (first < rowEnds[y] && first + TagLength > rowStart) {
                                rowsToSplit.emplace_back(cut.chunk, static_cast<int>(y) + 1);
                                touchedHere = true;
                            }
                            rowStart = rowEnds[y];
                        }
                        // Only the size field: a first row of another length changes it.
                        if (!touchedHere && first < 8 && first + TagLength > 4 && !rowEnds.empty()) {
                            rowsToSplit.emplace_back(cut.chunk, 1);
                            touchedHere = true;
                        }
                        touchedRow = touchedRow || touchedHere;
                        const bool nameField =
                            first < NameFieldOffset + 4 && first + TagLength > NameFieldOffset;
                        if (!touchedHere && matchFault.empty())
                            matchFault = nameField && !chunkFaults_[chunk].empty()
                                             ? nameFault(chunkFaults_[chunk])
                                             : imageFault;
                    } else if (matchFault.empty()) {
                        if (cut.kind == Cut::Kind::NamePatch) {
                            matchFault = nameFault(renamed_.at(cut.entry));
                        } else if (cut.kind == Cut::Kind::PaletteRecords) {
                            matchFault = fileName_ + ": the new colours of " + nameOf(cut.entry) +
                                         " would spell \"Indx\" where the index is searched for" + Refused;
                        } else if (cut.kind == Cut::Kind::PaletteInsertion) {
                            matchFault = fileName_ +
                                         ": the new palette's bytes would spell \"Indx\" where the index is "
                                         "searched for" +
                                         Refused;
                        } else if (cut.kind == Cut::Kind::Removal) {
                            matchFault = fileName_ + ": deleting " + nameOf(cut.entry) +
                                         " would bring together bytes that spell \"Indx\" where the index is "
                                         "searched for" +
                                         Refused;
                        } else {
                            const int64_t entry = (first - IndexHeaderLength) / IndexEntryLength;
                            matchFault = first >= IndexHeaderLength && entry < int64_t(newEntries_.size())
                                             ? nameFault(newEntries_[static_cast<size_t>(entry)].name)
                                             : imageFault;
                        }
                    }
                }
                if (!touchedRow && !matchFault.empty() && fault.empty())
                    fault = matchFault;
            }
        }
        if (rowsToSplit.empty() && fault.empty())
            return;
        bool changed = false;
        for (const auto& [chunk, y] : rowsToSplit)
            changed = chunks_[static_cast<size_t>(chunk)].splitDifferently(y) || changed;
        if (!fault.empty())
            throw DatError(fault);
        if (!changed)
            break;
    }
    throw DatError(imageFault);
}

// The search runs from the end only in a file that begins with "Vers"; the new file must
// be searched the same way as the old.
void EditPlan::checkVersionHead() const {
    if ((spanBytes(0, std::min<int64_t>(TagLength, newLength_)) == VersionTag) == fromEnd_)
        return;
    for (const Cut& cut : cuts_)
        if (cut.kind == Cut::Kind::Removal && cut.start < TagLength)
            refuse("deleting " + nameOf(cut.entry) +
                   " would change the first four bytes that say how the "
                   "index is found");
    refuse("the new file would no longer begin as the archive does, which says how the index is found");
}

void EditPlan::write(ScratchWriter& out) const {
    const int sourceFd = archive_.fileDescriptor();
    for (const Piece& piece : pieces_) {
        if (piece.copied)
            out.copyFrom(sourceFd, piece.sourceOffset, piece.start, piece.length);
        else if (piece.length > 0)
            out.write(piece.start, cutBytes(piece.cut));
    }
}

// True when the new file is the old one with new bytes over some of its own: every byte
// copied stays where it was.
bool EditPlan::keepsEveryBytePlace() const {
    return newLength_ == fileLength_ && std::all_of(pieces_.begin(), pieces_.end(), [](const Piece& piece) {
               return !piece.copied || piece.sourceOffset == piece.start;
           });
}

// True when the image chunk at offset decodes, as the file holds it, to exactly the grid's
// pixels, every pixel reached by a code. The rows are decoded a band at a time, without a
// second whole picture.
bool DecodesTo(const FileChannel& file, int32_t offset, const PixelGrid& grid) {
    constexpr int BandRows = 64;
    const ImageHeader header = ReadImageHeader(file, offset);
    if (header.width != grid.width() || header.height != grid.height())
        return false;
    const size_t rowSize = static_cast<size_t>(grid.width());
    bool same = true;
    const BandDecoding decoded =
        DecodeImageInBands(file, offset, BandRows, [&](int firstRow, int count, const uint8_t* cells) {
            for (int i = 0; same && i < count; ++i)
                same = std::memcmp(cells + static_cast<size_t>(i) * rowSize, grid.row(firstRow + i + 1),
                                   rowSize) == 0;
        });
    return same && decoded.everyPixelReached;
}

// DecodesTo for a new chunk whose bytes (the file's, as compared before) and row ends are
// known: stretches of rows decode on threads of their own, each from where the row
// before it ends. When every stretch ends where the next begins, that is the decoding a
// reader going from the first row makes. When one does not (a code spilling into the next
// row, or past the chunk), there is no answer: the file is decoded as above.
std::optional<bool> RowsDecodeTo(std::string_view chunk, const std::vector<int64_t>& rowEnds,
                                 const PixelGrid& grid) {
    constexpr int BandRows = 64;
    constexpr int64_t RowsPerStretch = 256;
    const int width = grid.width();
    const auto rowSize = static_cast<size_t>(width);
    if (rowEnds.size() != static_cast<size_t>(grid.height()))
        return std::nullopt;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size());
    std::atomic<bool> same{true};
    std::atomic<bool> chained{true};
    RunInStretches(grid.height(), RowsPerStretch, [&](int64_t first, int64_t end) {
        const int64_t start = first == 0 ? ImageHeaderLength : rowEnds[static_cast<size_t>(first - 1)];
        RowBytes rows(bytes, start + 1);
        std::vector<uint8_t> cells(rowSize * BandRows);
        const RowBands bands{BandRows, [&](int firstRow, int count) {
                                 for (int i = 0; i < count && same.load(std::memory_order_relaxed); ++i)
                                     if (std::memcmp(cells.data() + static_cast<size_t>(i) * rowSize,
                                                     grid.row(static_cast<int>(first) + firstRow + i + 1),
                                                     rowSize) != 0)
                                         same = false;
                             }};
        std::vector<int> reachedEnds;
        const int64_t stop = DecodeRowRecords(rows, width, static_cast<int>(end - first), cells.data(),
                                              nullptr, reachedEnds, &bands);
        if (start + stop != rowEnds[static_cast<size_t>(end - 1)])
            chained = false;
        if (!std::all_of(reachedEnds.begin(), reachedEnds.end(), [width](int x) { return x == width; }))
            same = false;
    });
    if (!chained)
        return std::nullopt;
    return same.load();
}

// What the rewrite does: the new file's pieces, and the bytes it cuts out of the old one.
FileChange EditPlan::change() const {
    std::vector<SplicePiece> pieces;
    for (const Piece& piece : pieces_) {
        SplicePiece splice;
        splice.start = piece.start;
        splice.length = piece.length;
        if (piece.copied)
            splice.sourceOffset = piece.sourceOffset;
        else
            splice.bytes = std::string(cutBytes(piece.cut));
        pieces.push_back(std::move(splice));
    }
    return ChangeOfRewrite(archive_, std::move(pieces), newLength_);
}

void EditPlan::readBack(const std::filesystem::path& scratch, Document& loaded) const {
    const std::string fault = fileName_ + ": the new file did not read back as written";
    FileChannel check;
    check.openExisting(scratch);
    // The index is read where it was written: no search through the whole new file. That
    // the search finds it there was made sure of while the file was assembled.
    try {
        LoadIndexAt(loaded, check, newIndexOffset_ + 1);
    } catch (const DatError& error) {
        throw DatError(fault + " (" + error.what() + ")" + Refused);
    }
    bool sameNames = loaded.EntryNames.size() == newEntries_.size();
    for (size_t i = 0; sameNames && i < newEntries_.size(); ++i)
        sameNames = loaded.EntryNames[i] == newEntries_[i].name;
    // newTable_ holds the index's own row first: its entry count and size field.
    const std::vector<IndexRow> newEntryRows(newTable_.begin() + 1, newTable_.end());
    if (loaded.IndexPos != newIndexOffset_ + 1 || loaded.EntryCount != static_cast<int>(newEntries_.size()) ||
        loaded.IndexTable != newEntryRows ||
        loaded.IndexSizeField != static_cast<uint32_t>(newTable_[0].length) || !sameNames ||
        !loaded.DamagedEntries.empty() || check.length() != newLength_)
        throw DatError(fault + " (its index differs)" + Refused);
    // Every byte that is new (the new chunks, name fields and index) is on disk as written.
    for (const Piece& piece : pieces_)
        if (!piece.copied && piece.length > 0 && !FileHolds(check, piece.start + 1, cutBytes(piece.cut)))
            throw DatError(fault + " (its bytes differ from those written)" + Refused);
    for (size_t c = 0; c < cuts_.size(); ++c) {
        const Cut& cut = cuts_[c];
        if (cut.kind == Cut::Kind::NamePatch) {
            if (check.read(cutStarts_[c] + 1, 4) != cut.bytes)
                throw DatError(fault + " (a renamed image's name field differs)" + Refused);
            continue;
        }
        if (cut.kind != Cut::Kind::Image && cut.kind != Cut::Kind::Insertion)
            continue;
        if (chunks_[static_cast<size_t>(cut.chunk)].isRaw())
            continue; // its bytes were compared above
        const PixelGrid& grid = chunks_[static_cast<size_t>(cut.chunk)].grid();
        if (grid.width() == 0 || grid.height() == 0)
            continue; // no pixels to compare
        // The chunk's bytes in the file were found to be these just above.
        const auto offset = static_cast<int32_t>(cutStarts_[c]);
        const ImageHeader header = ReadImageHeader(check, offset);
        const auto chunk = static_cast<size_t>(cut.chunk);
        if (header.width != grid.width() || header.height != grid.height())
            throw DatError(fault + " (the new image decodes to other pixels)" + Refused);
        const std::optional<bool> same = RowsDecodeTo(chunkBytes_[chunk], RowEnds(chunkBytes_[chunk]), grid);
        if (!(same ? *same : DecodesTo(check, offset, grid)))
            throw DatError(fault + " (the new image decodes to other pixels)" + Refused);
    }
}

void EditPlan::run(FileOps& ops, FileChange* record) {
    CheckArchiveWritable(archive_);
    fileName_ = archive_.path().filename().string();
    // Held from the first read to the swap, so that no other writer's change is lost.
    ArchiveWriteLock lock(archive_.path());
    CheckUnchangedOnDisk(archive_);
    count_ = doc_.EntryCount;
    if (doc_.IndexTable.size() < static_cast<size_t>(count_) ||
        doc_.EntryNames.size() < static_cast<size_t>(count_))
        refuse("the document does not hold the archive's index");
    for (const ArchiveEdits::ImageReplacement& edit : edits_.replacements)
        checkEntryNumber(edit.entry, "replace");
    for (int entry : edits_.removals)
        checkEntryNumber(entry, "delete");
    for (const ArchiveEdits::Rename& rename : edits_.renames)
        checkEntryNumber(rename.entry, "rename");
    for (const ArchiveEdits::PaletteRecords& records : edits_.paletteRecords)
        checkEntryNumber(records.entry, "change the colours of");
    for (const ArchiveEdits::RawReplacement& edit : edits_.rawReplacements)
        checkEntryNumber(edit.entry, "replace");
    for (int damaged : damagedEntries())
        if (std::find(edits_.removals.begin(), edits_.removals.end(), damaged) == edits_.removals.end())
            throw DatError(DamageWarning(doc_, fileName_) +
                           "; the archive is not rewritten from bytes that are not there" + Refused);

    fileLength_ = archive_.length();
    fromEnd_ = archive_.read(1, TagLength) == VersionTag;
    planReplacements();
    checkIndex();
    planRemovals();
    planRawReplacements();
    planRenames();
    planPaletteRecords();
    planAdditions();
    planNames();
    checkCuts();
    checkEntriesAgainstCuts();
    int64_t rowBytes = 0;
    for (NewChunk& chunk : chunks_) {
        chunk.encodeRows();
        rowBytes += chunk.length();
    }
    if (rowBytes > MaxOffsetOrLength - fileLength_)
        refuse(edits_.additions.empty() ? "the new image would make the archive larger than 2 GiB"
                                        : "the archive would grow beyond 2 GiB");
    assembleWithoutFalseIndex();

    FileChange done;
    Document loaded; // the new file's index, as LoadIndex reads it
    if (keepsEveryBytePlace()) {
        // Only new bytes where old ones were: written where they go, through the journal.
        std::vector<InPlaceStretch> stretches;
        for (const Piece& piece : pieces_)
            if (!piece.copied && piece.length > 0)
                stretches.push_back({piece.start, std::string(cutBytes(piece.cut))});
        const std::vector<PatchedStretch> written =
            WriteInPlace(archive_, stretches, ops, [&] { readBack(archive_.path(), loaded); });
        if (record)
            done = ChangeInPlace(fileLength_, written);
    } else {
        if (record)
            done = change(); // read while the old file is the archive
        // The file at the path must still be the one read from when its name is taken.
        ReplaceFileAtomically(
            archive_.path(), [&](ScratchWriter& out) { write(out); },
            [&](const std::filesystem::path& scratch) {
                readBack(scratch, loaded);
                CheckUnchangedOnDisk(archive_);
            },
            ops, &lock);
        const std::filesystem::path path = archive_.path();
        archive_.open(path);
    }

    // The archive is the new file now; its index is what LoadIndex read from it before the
    // rename, which spares a second search through the whole file.
    AdoptIndexTables(doc_, std::move(loaded));
    // Palettes are numbered in index order, and a raw chunk may be one.
    if (!edits_.additions.empty() || !edits_.removals.empty() || !edits_.renames.empty() ||
        !edits_.paletteRecords.empty() || !edits_.newPalettes.empty() || !edits_.rawReplacements.empty() ||
        !edits_.rawAdditions.empty() || !edits_.newOrder.empty())
        LoadPalettes(doc_, archive_);
    if (record)
        AppendChange(*record, std::move(done));
}

} // namespace

void ApplyArchiveEdits(Document& doc, FileChannel& archive, const ArchiveEdits& edits, FileOps& ops,
                       FileChange* record) {
    EditPlan(doc, archive, edits).run(ops, record);
}

} // namespace dat
