#pragma once

#include "host/FileChannel.h"

#include <cstdint>

namespace dat {

// The search reads the file in blocks of this many bytes, so memory stays small and a
// search from the end touches only the last block when the index is near it.
inline constexpr int64_t IndexSearchBlockSize = int64_t{1024} << 10;

// The 1-based position of the "Indx" tag: the last one in the file when it begins
// with "Vers", the first one otherwise; 0 when there is none. A plain byte search, so
// the tag matches inside any chunk as well; the last three bytes never start a match.
int64_t FindIndexPosition(const FileChannel& archive);

} // namespace dat
