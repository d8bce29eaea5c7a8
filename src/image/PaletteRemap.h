#pragma once

#include "archive/Document.h"
#include "host/FileChange.h"
#include "host/FileChannel.h"
#include "host/FileOps.h"
#include "image/PaletteOrder.h"

#include <optional>
#include <string>
#include <vector>

namespace dat {

// A change to a palette and to the pictures drawn with it, made in one rewrite.
struct PaletteRemap {
    int palette = 0; // palette number
    // The palette's colour records (all 8 bytes of each) put in this order; none: they stay.
    std::optional<PaletteOrder> recordOrder;
    // Each pixel of every picture drawn with the palette becomes map[pixel]; none: the
    // pictures stay as they are.
    std::optional<IndexMap> pixelMap;
    // A picture that the map would change but whose rows are not exactly its pixels (see
    // PictureIndexes) cannot be remapped exactly: true leaves it as it is, false refuses
    // the remap, naming it, with a message that ends in "; " + remedy.
    bool leaveInexactPictures = false;
    std::string remedy;
};

struct PictureLeft {
    int entry = 0; // the first entry of the picture
    std::string fault;
};

struct RemapOutcome {
    bool written = false;
    std::vector<int> remapped;     // the first entry of each picture rewritten, in index order
    std::vector<PictureLeft> left; // pictures the map would change, left as they were
    IndexCounts leftUse{};         // the pixels of those pictures (that could be decoded)
};

// Makes the change with ApplyArchiveEdits: the palette's records and each picture whose
// pixels the map changes (aliases once), every other byte kept. Pictures the map leaves
// as they are, and pictures of other palettes, stay byte for byte. Writes nothing when
// nothing would change. Throws DatError, writing nothing, when there is no such palette,
// its chunk is damaged, inexact pictures are refused, or ApplyArchiveEdits refuses.
// With record, what the write did is added to it.
RemapOutcome RemapPalette(Document& doc, FileChannel& archive, const PaletteRemap& remap,
                          FileOps& ops = RealFileOps(), FileChange* record = nullptr);

// The entries a merge (see MergeOfIdenticalColours) frees: each one merged into an earlier
// entry that no picture the remap left as it was still uses.
std::vector<int> FreedByMerge(const IndexMap& merge, const RemapOutcome& outcome);

} // namespace dat
