#pragma once

#include "archive/Document.h"
#include "host/FileChannel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dat {

// What changed from one archive to another, entry by entry. Entries are paired by name,
// the k-th entry of a name with the k-th of that name; an entry left without a partner
// whose chunk is the same bytes as a partnerless entry of the other archive (a picture's
// header name field aside) is a rename. Pictures compare by their decoded pixels and
// header fields, so that a picture coded another way that shows the same pixels is the
// same; palettes by their colours and the chunk's other bytes; every other entry by its
// bytes.

struct PixelChange {
    int64_t count = 0; // pixels whose index (or whether a code reaches them) differs
    // The smallest box holding them, 1-based cells; a size change counts every cell
    // that only one of the pictures has.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct HeaderFieldChange {
    std::string field;  // "name", "palette", "flag 1" .. "flag 4", "width", "height", "extra"
    std::string before; // raw characters for name and palette, else the number
    std::string after;
};

struct EntryChange {
    enum class Kind { Added, Removed, Renamed, Picture, Colours, Bytes };
    Kind kind = Kind::Bytes;
    int oldEntry = -1;                     // 0-based in the old archive; -1 for an added entry
    int newEntry = -1;                     // 0-based in the new archive; -1 for a removed entry
    PixelChange pixels;                    // Picture
    std::vector<HeaderFieldChange> fields; // Picture
    std::vector<int> colours;              // Colours: the indexes whose colour changed
    bool otherBytes = false;               // Colours: bytes beside the colours changed too
};

struct ArchiveDiff {
    // In the old archive's index order, then the added entries in the new one's.
    std::vector<EntryChange> changes;
    // Whether the new index lists its entries otherwise than the old order would give (the
    // removed ones left out, the added ones at the end), and the new archive's entries that
    // moved: the fewest whose places explain the new order.
    bool orderChanged = false;
    std::vector<int> moved;

    bool empty() const { return changes.empty() && !orderChanged; }
};

// Compares the two archives. Throws DatError naming the archive when a chunk cannot be read.
ArchiveDiff CompareArchives(const Document& oldDoc, const FileChannel& oldFile, const Document& newDoc,
                            const FileChannel& newFile);

// Whether the comparison finds two chunks of an entry of that name the same.
bool SameContent(const std::string& entryName, const std::string& before, const std::string& after);

// The SHA-256 of entry's chunk (the bytes of it the file holds), as 64 hex digits; with
// anyName, a picture's header name field counts as four zero bytes, so that a renamed
// picture keeps its digest.
std::string ChunkDigest(const FileChannel& file, const IndexRow& row, bool anyName = false);

} // namespace dat
