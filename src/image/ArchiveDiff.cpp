/*
 * Pairs the entries of two archives and reports what differs between them. CompareArchives matches
 * entries by name first, then matches the leftovers by digest as renames, and only then looks at
 * content. Image and palette pairs are read whole and handed to ComparePair, while other pairs are
 * settled by lengths and, if those agree, by ChunkDigest. The pairing tables built first drive
 * everything after them: the change list, the added entries and the check of the index order. All
 * reads are clamped to the bytes the file really holds, so a chunk cut off by the end of the file
 * is compared by what is left.
 */
#include "image/ArchiveDiff.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "host/Sha256.h"
#include "image/ImageDecoder.h"
#include "image/RawEntries.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <string_view>

namespace dat {

namespace {

// Chunks are digested a piece at a time, so that a large one never sits in memory whole.
constexpr int64_t DigestPieceBytes = int64_t{1} << 20;
constexpr size_t NameFieldOffset = 8;

// The bytes of row's chunk that lie within the file.
int64_t HeldLength(const FileChannel& file, const IndexRow& row) {
    // A row that points outside the file holds nothing, so callers get 0 and read no bytes.
    if (row.offset < 0 || row.length < 0 || row.offset >= file.length())
        return 0;
    // In a file of 1000 bytes, a row at offset 990 that lists 50 bytes holds 10.
    return std::min<int64_t>(row.length, file.length() - row.offset);
}

bool IsPictureChunk(const std::string& chunk) {
    return ReadsAsPicture(chunk);
}

std::string NumberText(int value) {
    return std::to_string(value);
}

std::vector<HeaderFieldChange> HeaderChanges(const ImageHeader& before, const ImageHeader& after) {
    std::vector<HeaderFieldChange> fields;
    // Each field name is copied into the list, so the temporary "flag n" text passed below need
    // only live until the call returns.
    auto compare = [&](const char* field, const std::string& a, const std::string& b) {
        if (a != b)
            fields.push_back({field, a, b});
    };
    compare("name", before.name, after.name);
    compare("palette", before.palette, after.palette);
    for (size_t f = 0; f < 4; ++f)
        compare(("flag " + std::to_string(f + 1)).c_str(), NumberText(before.flags[f]),
                NumberText(after.flags[f]));
    compare("width", NumberText(before.width), NumberText(after.width));
    compare("height", NumberText(before.height), NumberText(after.height));
    compare("extra", NumberText(before.extra), NumberText(after.extra));
    return fields;
}

// A pixel as the comparison sees it: its index, 256 where no code reaches it, -1 outside.
int CellValue(const DecodedImage& image, int x, int y) {
    if (!image.pixels.contains(x, y))
        return -1;
    // Cells are numbered from 1 but stored row by row from 0: in a picture 10 wide, (3, 2) is at 1
    // x 10 + 2 = 12.
    const size_t at =
        static_cast<size_t>(y - 1) * static_cast<size_t>(image.pixels.width()) + static_cast<size_t>(x - 1);
    // An empty reached table counts every cell as reached. 256 is no byte value, so an unreached
    // cell never equals a reached one, whatever index is stored there.
    if (!image.reached.empty() && image.reached[at] == 0)
        return 256;
    return image.pixels.at(x, y);
}

PixelChange ComparePixels(const DecodedImage& before, const DecodedImage& after) {
    PixelChange change;
    const int width = std::max(before.pixels.width(), after.pixels.width());
    const int height = std::max(before.pixels.height(), after.pixels.height());
    // The box starts inside out, so the first differing cell sets all four sides.
    int left = width + 1, top = height + 1, right = 0, bottom = 0;
    for (int y = 1; y <= height; ++y)
        for (int x = 1; x <= width; ++x) {
            if (CellValue(before, x, y) == CellValue(after, x, y))
                continue;
            ++change.count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    // Differing cells (3, 2) and (5, 7) give x 3, y 2, width 3, height 6. Without a difference the
    // inside-out box is dropped and the result stays all zeros.
    if (change.count > 0)
        change = {change.count, left, top, right - left + 1, bottom - top + 1};
    return change;
}

bool IsColourByte(size_t at) {
    if (at < static_cast<size_t>(PaletteColoursOffset) ||
        at >= static_cast<size_t>(PaletteChunkMinimumLength))
        return false;
    const size_t inRecord = (at - PaletteColoursOffset) % ColourRecordLength;
    return inRecord == 2 || inRecord == 4 || inRecord == 6;
}

// The change between two entries of one name, or nothing.
std::optional<EntryChange> ComparePair(const std::string& name, const std::string& before,
                                       const std::string& after) {
    EntryChange change;
    // Equal bytes end the comparison before anything is decoded.
    if (before == after)
        return std::nullopt;
    if (IsImageEntryName(name) && IsPictureChunk(before) && IsPictureChunk(after)) {
        const auto bytes = [](const std::string& chunk) {
            return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size());
        };
        const DecodedImage old = DecodeImageBytes(bytes(before));
        const DecodedImage now = DecodeImageBytes(bytes(after));
        change.kind = EntryChange::Kind::Picture;
        change.pixels = ComparePixels(old, now);
        change.fields = HeaderChanges(old.header, now.header);
        // The bytes differ here, yet neither a pixel nor a listed header field does. A change in
        // the header alone is still reported, as a Picture change with a pixel count of 0.
        if (change.pixels.count == 0 && change.fields.empty())
            return std::nullopt; // coded another way
        return change;
    }
    // Equal sizes let one position index both chunks below; palettes of different sizes fall
    // through to the byte result.
    if (IsPaletteEntryName(name) && ReadsAsPalette(before) && ReadsAsPalette(after) &&
        before.size() == after.size()) {
        change.kind = EntryChange::Kind::Colours;
        for (size_t at = 0; at < before.size(); ++at)
            if (before[at] != after[at] && !IsColourByte(at))
                change.otherBytes = true;
        for (int c = 0; c < 256; ++c) {
            const size_t record = PaletteColoursOffset + static_cast<size_t>(c) * ColourRecordLength;
            if (before.compare(record + 2, 1, after, record + 2, 1) != 0 ||
                before.compare(record + 4, 1, after, record + 4, 1) != 0 ||
                before.compare(record + 6, 1, after, record + 6, 1) != 0)
                change.colours.push_back(c);
        }
        // Without a changed colour the pair counts as a plain byte change, so what the palette
        // branch filled in is reset below.
        if (!change.colours.empty())
            return change;
    }
    change.kind = EntryChange::Kind::Bytes;
    change.colours.clear();
    change.otherBytes = false;
    return change;
}

// The chunk bytes the file holds, for a pair that may need decoding.
std::string HeldChunk(const FileChannel& file, const IndexRow& row) {
    // Row offsets count from 0 and file positions from 1, hence the added 1. The offset is widened
    // first so that the sum cannot overflow 32 bits.
    const int64_t length = HeldLength(file, row);
    return length > 0 ? file.read(int64_t{row.offset} + 1, length) : std::string();
}

// Whether a pair is compared whole in memory (a picture or palette under either name) or
// by digests.
bool ComparedWhole(const std::string& name) {
    return IsImageEntryName(name) || IsPaletteEntryName(name);
}

// Positions of seq that are not in one of its longest increasing runs (not necessarily
// contiguous): the fewest that moved.
std::vector<size_t> OutOfOrder(const std::vector<int>& seq) {
    // Element k is where the smallest value ending an increasing run of k + 1 values stands, so
    // the values found through tails rise and can be searched by halving. For 0 3 1 2, the 1 takes
    // the place of the 3, the 2 extends the run to 0 1 2, and position 1 is returned.
    std::vector<size_t> tails; // positions
    std::vector<ptrdiff_t> previous(seq.size(), -1);
    for (size_t i = 0; i < seq.size(); ++i) {
        auto at = std::lower_bound(tails.begin(), tails.end(), seq[i],
                                   [&](size_t position, int value) { return seq[position] < value; });
        // The link to the run's previous member is taken before push_back, which may invalidate
        // the iterator.
        if (at != tails.begin())
            previous[i] = static_cast<ptrdiff_t>(*(at - 1));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    // Walks the links back from the end of the longest run; an empty sequence starts at -1 and
    // skips the walk.
    std::vector<bool> kept(seq.size(), false);
    for (ptrdiff_t i = tails.empty() ? -1 : static_cast<ptrdiff_t>(tails.back()); i >= 0;
         i = previous[static_cast<size_t>(i)])
        kept[static_cast<size_t>(i)] = true;
    std::vector<size_t> out;
    for (size_t i = 0; i < seq.size(); ++i)
        if (!kept[i])
            out.push_back(i);
    return out;
}

} // namespace

bool SameContent(const std::string& entryName, const std::string& before, const std::string& after) {
    return !ComparePair(entryName, before, after);
}

std::string ChunkDigest(const FileChannel& file, const IndexRow& row, bool anyName) {
    Sha256 digest;
    const int64_t length = HeldLength(file, row);
    for (int64_t done = 0; done < length; done += DigestPieceBytes) {
        std::string piece =
            file.read(int64_t{row.offset} + done + 1, std::min(DigestPieceBytes, length - done));
        // The name field lies in the first piece, so only that one is altered. The tag decides,
        // not the entry's name, and a chunk shorter than an image header is digested unchanged.
        if (anyName && done == 0 && piece.size() >= static_cast<size_t>(ImageHeaderLength) &&
            piece.compare(0, 4, ImageTag) == 0)
            piece.replace(NameFieldOffset, 4, 4, '\0');
        digest.add(piece);
    }
    return digest.hexDigest();
}

ArchiveDiff CompareArchives(const Document& oldDoc, const FileChannel& oldFile, const Document& newDoc,
                            const FileChannel& newFile) {
    ArchiveDiff diff;
    std::map<std::string, std::vector<int>> newByName;
    for (int j = 0; j < newDoc.EntryCount; ++j)
        newByName[newDoc.EntryNames[static_cast<size_t>(j)]].push_back(j);
    std::vector<int> partnerOfOld(static_cast<size_t>(oldDoc.EntryCount), -1);
    std::vector<int> partnerOfNew(static_cast<size_t>(newDoc.EntryCount), -1);
    std::map<std::string, size_t> seen;
    for (int i = 0; i < oldDoc.EntryCount; ++i) {
        const std::string& name = oldDoc.EntryNames[static_cast<size_t>(i)];
        // The count so far picks the partner: if the old archive has a name twice and the new one
        // once, the second old entry stays partnerless and may still become a rename.
        const size_t occurrence = seen[name]++;
        auto same = newByName.find(name);
        if (same != newByName.end() && occurrence < same->second.size()) {
            partnerOfOld[static_cast<size_t>(i)] = same->second[occurrence];
            partnerOfNew[static_cast<size_t>(same->second[occurrence])] = i;
        }
    }
    // Renames: a partnerless old entry and the first partnerless new one of the same bytes.
    std::multimap<std::string, int> unpairedNew;
    for (int j = 0; j < newDoc.EntryCount; ++j)
        if (partnerOfNew[static_cast<size_t>(j)] < 0)
            unpairedNew.emplace(ChunkDigest(newFile, newDoc.IndexTable[static_cast<size_t>(j)], true), j);
    std::vector<bool> renamed(static_cast<size_t>(oldDoc.EntryCount), false);
    // Stops once no new entry is left to match, which spares digesting the remaining old chunks.
    for (int i = 0; i < oldDoc.EntryCount && !unpairedNew.empty(); ++i) {
        if (partnerOfOld[static_cast<size_t>(i)] >= 0)
            continue;
        const IndexRow& row = oldDoc.IndexTable[static_cast<size_t>(i)];
        auto match = unpairedNew.find(ChunkDigest(oldFile, row, true));
        // Digests cover only held bytes, so two cut-off chunks can agree while their rows list
        // different lengths; those are not a rename.
        if (match == unpairedNew.end() ||
            newDoc.IndexTable[static_cast<size_t>(match->second)].length != row.length)
            continue;
        partnerOfOld[static_cast<size_t>(i)] = match->second;
        partnerOfNew[static_cast<size_t>(match->second)] = i;
        renamed[static_cast<size_t>(i)] = true;
        // Taken out so that no second old entry can claim the same new one.
        unpairedNew.erase(match);
    }

    for (int i = 0; i < oldDoc.EntryCount; ++i) {
        const int j = partnerOfOld[static_cast<size_t>(i)];
        if (j < 0) {
            diff.changes.push_back({EntryChange::Kind::Removed, i, -1, {}, {}, {}, false});
            continue;
        }
        if (renamed[static_cast<size_t>(i)]) {
            diff.changes.push_back({EntryChange::Kind::Renamed, i, j, {}, {}, {}, false});
            continue;
        }
        const IndexRow& before = oldDoc.IndexTable[static_cast<size_t>(i)];
        const IndexRow& after = newDoc.IndexTable[static_cast<size_t>(j)];
        const std::string& name = oldDoc.EntryNames[static_cast<size_t>(i)];
        std::optional<EntryChange> change;
        if (ComparedWhole(name)) {
            change = ComparePair(name, HeldChunk(oldFile, before), HeldChunk(newFile, after));
            // Lengths that differ are normal for a picture coded another way, so they count only
            // when a chunk is cut off: 400 bytes held on both sides, with 500 listed in one row
            // and 600 in the other, is a change.
            const bool damaged =
                HeldLength(oldFile, before) != before.length || HeldLength(newFile, after) != after.length;
            if (!change && damaged && before.length != after.length)
                change = EntryChange{}; // the same bytes held, but another length listed
        } else if (before.length != after.length ||
                   HeldLength(oldFile, before) != HeldLength(newFile, after) ||
                   ChunkDigest(oldFile, before) != ChunkDigest(newFile, after)) {
            change = EntryChange{};
        }
        if (change) {
            // ComparePair knows only names and bytes, so the entry numbers are filled in here.
            change->oldEntry = i;
            change->newEntry = j;
            diff.changes.push_back(std::move(*change));
        }
    }
    for (int j = 0; j < newDoc.EntryCount; ++j)
        if (partnerOfNew[static_cast<size_t>(j)] < 0)
            diff.changes.push_back({EntryChange::Kind::Added, -1, j, {}, {}, {}, false});

    // The order the new index would have if only entries had been removed and added.
    std::vector<int> natural;
    // Renamed entries keep their old partner's place. Each new entry appears exactly once, so the
    // order is unchanged just when natural reads 0, 1, 2 and so on. Old A B C against new C A B
    // gives 1 2 0: the run 1 2 stays, and entry 0, the C, is reported as moved.
    for (int i = 0; i < oldDoc.EntryCount; ++i)
        if (partnerOfOld[static_cast<size_t>(i)] >= 0)
            natural.push_back(partnerOfOld[static_cast<size_t>(i)]);
    for (int j = 0; j < newDoc.EntryCount; ++j)
        if (partnerOfNew[static_cast<size_t>(j)] < 0)
            natural.push_back(j);
    for (size_t k = 0; k < natural.size(); ++k)
        if (natural[k] != static_cast<int>(k))
            diff.orderChanged = true;
    if (diff.orderChanged) {
        for (size_t position : OutOfOrder(natural))
            diff.moved.push_back(natural[position]);
        // The positions follow the old order, so the entry numbers they yield need sorting into
        // the new index's order.
        std::sort(diff.moved.begin(), diff.moved.end());
    }
    return diff;
}

} // namespace dat
