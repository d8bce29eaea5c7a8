#pragma once

#include "archive/Document.h"
#include "host/FileChannel.h"
#include "host/FileOps.h"

#include <cstdint>
#include <string_view>

namespace dat {

enum class FlipOutcome {
    NotAnImage, // the chunk is no "RLEi" image: nothing changed
    InPlace,    // the codes of every row were reversed in place (same bytes, new order)
    Rewritten,  // some row could not be mirrored code by code: the image was re-encoded
};

// Mirrors the image whose chunk starts at the 0-based offset from left to right, rows
// keeping their order. Where reversing each row's codes gives exactly the mirrored row,
// the archive is changed in place and flushed; otherwise the image is decoded, mirrored
// and written back through ReplaceImageChunk. Sets ImageWidth and ImageHeight.
// Throws DatError, changing nothing, when no archive is open, it is read-only, or the
// image can be mirrored neither way (a damaged archive, for instance).
FlipOutcome FlipImage(Document& doc, FileChannel& archive, int32_t offset, FileOps& ops = RealFileOps());

// "flip image": mirrors every entry whose name equals text1 exactly (nothing appended),
// in index order; two entries sharing one chunk mirror it twice. Returns how many
// entries were mirrored. Throws DatError as FlipImage does (when text1 names an entry
// and no archive is open, among others).
int FlipNamedImages(Document& doc, FileChannel& archive, std::string_view text1,
                    FileOps& ops = RealFileOps());

} // namespace dat
