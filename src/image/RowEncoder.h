#pragma once

#include "archive/PixelGrid.h"

#include <cstdint>
#include <span>
#include <string>

namespace dat {

// How long the codes of an encoded row may be. The defaults are the longest the
// decoders read back exactly; shorter limits split codes differently (the rewrite uses
// that to keep a row's bytes from spelling "Indx"). Values outside the ranges are
// brought into them.
struct RowEncoding {
    int maxRunLength = 128;    // run codes of an index other than 255: 1..128 pixels
    int maxGroupLength = 126;  // literal groups: 1..126 pixels
    int maxEscapeLength = 255; // escape runs of index 255: 1..255 pixels
};

// The complete row record of one row of palette indexes: the 2-byte big-endian row
// length, then run codes for runs of two pixels or more, escape runs for index 255 and
// literal groups for stretches of single pixels. Longer runs and stretches are split at
// the limits above. A row whose codes would overflow the row length (only possible near
// 32767 pixels of alternating single pixels) holds its escape runs inside literal groups
// instead. Every row of 1..32767 pixels reads back exactly.
std::string EncodeRow(std::span<const uint8_t> row, const RowEncoding& encoding = {});

// The row records of every row of the grid, top row first, one after the other.
std::string EncodeRows(const PixelGrid& pixels, const RowEncoding& encoding = {});

} // namespace dat
