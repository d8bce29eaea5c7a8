#pragma once

#include "host/FileChannel.h"

#include <cstdint>
#include <string_view>

namespace dat {

// The search reads the file in blocks of this many bytes, so memory stays small and a
// search from the end touches only the last block when the index is near it. Measured
// on 512 MiB held in the page cache, blocks of 64 KiB to 1 MiB cost the same once the
// buffer is page-aligned; 128 KiB leaves room in a core's cache for the search.
inline constexpr int64_t IndexSearchBlockSize = int64_t{128} << 10;

// How the search runs. A forward search of a file of parallelFrom bytes or more reads
// and searches its blocks on up to `threads` threads (copying from the page cache is
// what takes the time, and it spreads over cores); the search from the end stays on
// one thread, since it usually stops in the last block.
struct IndexSearchOptions {
    int64_t blockSize = IndexSearchBlockSize;
    int threads = 1;
    int64_t parallelFrom = int64_t{8} << 20;
};
// Up to four threads, as the machine has them: more gain little over the copy.
IndexSearchOptions DefaultIndexSearchOptions();

// The 1-based position of the "Indx" tag: the last one in the file when it begins
// with "Vers", the first one otherwise; 0 when there is none. A plain byte search, so
// the tag matches inside any chunk as well; the last three bytes never start a match.
int64_t FindIndexPosition(const FileChannel& archive);
int64_t FindIndexPosition(const FileChannel& archive, const IndexSearchOptions& options);

} // namespace dat

namespace dat {

// Whether writing newBytes at the 0-based offset `at` of archive (in place, same length)
// would put the four bytes "Indx" where the next search takes them for the index, whose
// tag is now at the 0-based indexOffset: before it in a file that does not begin with
// "Vers", after it in one that does. The three bytes on either side count, since a
// match may straddle the edge of the change.
bool WriteWouldMisleadIndexSearch(const FileChannel& archive, int64_t indexOffset, int64_t at,
                                  std::string_view newBytes);

} // namespace dat
