#pragma once

#include "archive/Document.h"
#include "archive/PixelGrid.h"
#include "host/FileChange.h"
#include "host/FileChannel.h"
#include "host/FileOps.h"

#include <string>
#include <string_view>
#include <vector>

namespace dat {

// Changes to an archive that ApplyArchiveEdits makes in one rewrite. Entry numbers count
// from 0, the entries as the archive holds them before the edits (messages count from 1); the grids
// and row records are the caller's and must outlive the call.
struct ArchiveEdits {
    // The chunk of an image entry (and so of every entry sharing it) gets new rows: the
    // old tag and 18 header bytes stay, the size field follows the rows, and the width and
    // height fields take the grid's (so a picture of the old size keeps its header whole).
    struct ImageReplacement {
        int entry = 0;
        const PixelGrid* grid = nullptr;
        // One complete row record per row, top row first, drawing grid, laid end to end
        // in one buffer (each record's length field says where it ends); empty: every
        // row is encoded with EncodeRow.
        std::string_view rowRecords;
    };
    // A new "RLEi" chunk, after the last chunk before the index, and its entry at the end
    // of the index. Its header names the first four characters of entryName, the given
    // palette field, flags and extra 0; its rows are encoded with EncodeRow.
    struct NewImage {
        std::string entryName;    // 8 characters, taken by no other entry
        std::string paletteField; // 4 characters
        const PixelGrid* grid = nullptr;
    };
    // The entry gets a new 8-character name; an image's header name field follows (the
    // first four characters).
    struct Rename {
        int entry = 0;
        std::string newName;
    };

    // The 256 colour records of a palette entry's chunk (from byte 22, 8 bytes each) get
    // new bytes; nothing else of the chunk changes. The palettes are loaded again after.
    struct PaletteRecords {
        int entry = 0;
        std::string records; // 2048 bytes
    };
    // A new "CPal" chunk, placed as new images are, after them; its entry follows theirs
    // at the end of the index.
    struct NewPalette {
        std::string entryName; // 8 characters, taken by no other entry
        std::string chunk;     // the whole chunk, tag first
    };
    // The chunk an entry's index row lists (its offset and length) becomes these bytes, as
    // they are, whatever its type; every entry that lists the same chunk follows.
    struct RawReplacement {
        int entry = 0;
        std::string_view bytes;
    };
    // A new chunk of these bytes, as they are, placed as a new image's is; its entry goes
    // at the end of the index, after those of the new images.
    struct NewRawEntry {
        std::string entryName; // 8 characters, taken by no other entry
        std::string_view bytes;
    };

    std::vector<ImageReplacement> replacements;
    std::vector<NewImage> additions;
    std::vector<PaletteRecords> paletteRecords;
    std::vector<NewPalette> newPalettes;
    // Entries that leave the index. A chunk leaves the file with them when no remaining
    // entry starts where it starts; the chunks after it move up. A damaged entry's bytes
    // stay where they are.
    std::vector<int> removals;
    std::vector<Rename> renames;
    std::vector<RawReplacement> rawReplacements;
    std::vector<NewRawEntry> rawAdditions;
    // The index in another order: newOrder[k] is the entry that goes k-th, every entry once;
    // removed entries drop out of it and new ones follow it. Empty: the order stays. The
    // chunks stay where they are. It may list the new entries too, EntryCount + n for the
    // n-th (new images, then new raw entries, then new palettes): then every one of them.
    std::vector<int> newOrder;

    bool empty() const {
        return replacements.empty() && additions.empty() && removals.empty() && renames.empty() &&
               paletteRecords.empty() && newPalettes.empty() && rawReplacements.empty() &&
               rawAdditions.empty() && newOrder.empty();
    }
};

// Rewrites the archive with every edit at once: the bytes outside the changed chunks and
// the index are copied unchanged (a head, gaps, other entries' chunks, a "Vers" head),
// the offsets after a change move by its shift, and the index holds the new entry table
// (its size field follows the count when it held the index's length). The four bytes
// "Indx" are never written where the index search would take them for the index: rows of
// a new image are encoded again with codes split differently, a name that would spell it
// is refused. The new file replaces the archive atomically once it reads back (its index
// loads to the expected table, each new image decodes to its grid, renamed headers hold
// their names); then the channel is reopened and the document takes the new index
// tables (and the palettes again when entries were added, removed or renamed). When every
// byte keeps its place (a rename, a picture whose new coding has the old length), only
// the new bytes are written, in place through the rollback journal (WriteInPlace), read
// back the same way, and the channel stays on the file: so a raw chunk of the old length
// and a new order of the index are written in place too.
//
// Throws DatError, leaving the archive byte for byte as it was and still open, for an
// edit that cannot be made: no archive open or read-only, damaged entries that are not
// removed, an entry number out of range, a replacement that is not an image or larger
// than an image can be, palette records for a chunk that is not a whole "CPal" chunk (or twice for one),
// chunks that overlap what changes, a name that is not eight characters or taken,
// the index as a removal, more than 32767 entries, a file beyond 2 GiB, or a failed write;
// a raw chunk for the index itself or for a chunk that entries list with other lengths, raw
// bytes that would spell "Indx" where the index is searched for, a new order that does not
// list every entry once.
// With record, what the rewrite did is added to it (see AppendChange).
void ApplyArchiveEdits(Document& doc, FileChannel& archive, const ArchiveEdits& edits,
                       FileOps& ops = RealFileOps(), FileChange* record = nullptr);

} // namespace dat
