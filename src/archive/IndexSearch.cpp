#include "IndexSearch.h"

#include "archive/Format.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace dat {

namespace {

constexpr size_t TagLength = 4;

bool IsTagAt(const uint8_t* at) {
    return std::memcmp(at, IndexTag.data(), TagLength) == 0;
}

// Offset of the first tag starting before candidateCount in bytes (which holds
// candidateCount + 3 bytes), or -1. memchr on the tag's first letter runs far ahead of
// a general substring search, even where that letter is common.
int64_t FirstMatchPortable(const uint8_t* bytes, size_t candidateCount) {
    const uint8_t* from = bytes;
    const uint8_t* end = bytes + candidateCount;
    while (from < end) {
        const auto* at =
            static_cast<const uint8_t*>(std::memchr(from, IndexTag[0], static_cast<size_t>(end - from)));
        if (!at)
            break;
        if (IsTagAt(at))
            return at - bytes;
        from = at + 1;
    }
    return -1;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DAT_HAVE_AVX2_SCAN 1
// Tests 64 candidates at a time for 'I' with 'x' three bytes on, which rules out all
// but a few in a million; about twice memchr's speed, so the search keeps up with
// the reads that feed it.
__attribute__((target("avx2"))) int64_t FirstMatchAvx2(const uint8_t* bytes, size_t candidateCount) {
    const __m256i first = _mm256_set1_epi8(IndexTag[0]);
    const __m256i last = _mm256_set1_epi8(IndexTag[3]);
    size_t from = 0;
    for (; from + 64 <= candidateCount; from += 64) {
        // (A lambda would not inherit the avx2 target, so the loads are spelled out.)
        const auto* block = reinterpret_cast<const __m256i_u*>(bytes + from);
        const auto* shifted = reinterpret_cast<const __m256i_u*>(bytes + from + 3);
        const __m256i low = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(block), first),
                                             _mm256_cmpeq_epi8(_mm256_loadu_si256(shifted), last));
        const __m256i high = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(block + 1), first),
                                              _mm256_cmpeq_epi8(_mm256_loadu_si256(shifted + 1), last));
        const __m256i hits = _mm256_or_si256(low, high);
        if (!_mm256_testz_si256(hits, hits))
            for (size_t at = from; at < from + 64; ++at)
                if (IsTagAt(bytes + at))
                    return static_cast<int64_t>(at);
    }
    const int64_t rest = FirstMatchPortable(bytes + from, candidateCount - from);
    return rest < 0 ? -1 : static_cast<int64_t>(from) + rest;
}
#endif

int64_t FirstMatch(const uint8_t* bytes, size_t candidateCount) {
#ifdef DAT_HAVE_AVX2_SCAN
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return FirstMatchAvx2(bytes, candidateCount);
#endif
    return FirstMatchPortable(bytes, candidateCount);
}

// The same for the last tag.
int64_t LastMatch(const uint8_t* bytes, size_t candidateCount) {
    size_t limit = candidateCount;
    while (limit > 0) {
        const auto* at = static_cast<const uint8_t*>(::memrchr(bytes, IndexTag[0], limit));
        if (!at)
            break;
        if (IsTagAt(at))
            return at - bytes;
        limit = static_cast<size_t>(at - bytes);
    }
    return -1;
}

} // namespace

int64_t FindIndexPosition(const FileChannel& archive) {
    const int64_t fileLength = archive.length();
    if (fileLength < static_cast<int64_t>(TagLength))
        return 0;
    // 0-based offsets 0 .. candidates - 1 can start a tag.
    const int64_t candidates = fileLength - static_cast<int64_t>(TagLength) + 1;
    const bool backward = archive.read(1, 4) == VersionTag;

    // Not zeroed here: every read fills (or zero-fills) the part that is searched.
    const size_t bufferSize = static_cast<size_t>(std::min(candidates, IndexSearchBlockSize)) + TagLength - 1;
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(bufferSize);
    auto searchBlock = [&](int64_t blockStart, int64_t count) {
        // Three bytes beyond the block let a tag straddle into the next one.
        const std::span<uint8_t> bytes(buffer.get(), static_cast<size_t>(count) + TagLength - 1);
        archive.readInto(blockStart + 1, bytes);
        return backward ? LastMatch(buffer.get(), static_cast<size_t>(count))
                        : FirstMatch(buffer.get(), static_cast<size_t>(count));
    };

    if (backward) {
        for (int64_t blockEnd = candidates; blockEnd > 0;) {
            const int64_t blockStart = std::max<int64_t>(0, blockEnd - IndexSearchBlockSize);
            const int64_t match = searchBlock(blockStart, blockEnd - blockStart);
            if (match >= 0)
                return blockStart + match + 1;
            blockEnd = blockStart;
        }
    } else {
        for (int64_t blockStart = 0; blockStart < candidates; blockStart += IndexSearchBlockSize) {
            const int64_t match =
                searchBlock(blockStart, std::min(IndexSearchBlockSize, candidates - blockStart));
            if (match >= 0)
                return blockStart + match + 1;
        }
    }
    return 0;
}

} // namespace dat
