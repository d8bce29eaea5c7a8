#include "IndexSearch.h"

#include "host/CpuFeatures.h"

#include "archive/Format.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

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
    if (VectorWidthAvailable(VectorWidth::Avx2))
        return FirstMatchAvx2(bytes, candidateCount);
#endif
    return FirstMatchPortable(bytes, candidateCount);
}

// The last byte equal to value among the first count bytes, or null (memrchr, which not every
// C library has): eight bytes at a time, since the index lies near the end of the file.
const uint8_t* LastByteOf(const uint8_t* bytes, size_t count, uint8_t value) {
    constexpr uint64_t Ones = 0x0101010101010101ull;
    constexpr uint64_t Highs = 0x8080808080808080ull;
    const uint64_t pattern = Ones * value;
    while (count >= 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + count - 8, sizeof word);
        const uint64_t differs = word ^ pattern;
        if (((differs - Ones) & ~differs & Highs) != 0)
            break; // one of these eight bytes is value
        count -= 8;
    }
    while (count > 0) {
        --count;
        if (bytes[count] == value)
            return bytes + count;
    }
    return nullptr;
}

// The same for the last tag.
int64_t LastMatch(const uint8_t* bytes, size_t candidateCount) {
    size_t limit = candidateCount;
    while (limit > 0) {
        const auto* at = LastByteOf(bytes, limit, static_cast<uint8_t>(IndexTag[0]));
        if (!at)
            break;
        if (IsTagAt(at))
            return at - bytes;
        limit = static_cast<size_t>(at - bytes);
    }
    return -1;
}

// A block buffer on a page boundary: the kernel copies into a buffer that is not
// aligned to a cache line several times slower (a 16-byte offset, as malloc gives for
// large blocks, costs three to four times the system time of a read).
struct BlockBuffer {
    static constexpr std::align_val_t Alignment{4096};
    explicit BlockBuffer(size_t size) : bytes(static_cast<uint8_t*>(::operator new(size, Alignment))) {}
    ~BlockBuffer() { ::operator delete(bytes, Alignment); }
    BlockBuffer(const BlockBuffer&) = delete;
    BlockBuffer& operator=(const BlockBuffer&) = delete;
    uint8_t* bytes;
};

// Searches the candidates [blockStart, blockStart + count) into buffer (count + 3 bytes).
int64_t SearchBlock(const FileChannel& archive, uint8_t* buffer, int64_t blockStart, int64_t count,
                    bool backward) {
    // Three bytes beyond the block let a tag straddle into the next one.
    archive.readInto(blockStart + 1, std::span<uint8_t>(buffer, static_cast<size_t>(count) + TagLength - 1));
    return backward ? LastMatch(buffer, static_cast<size_t>(count))
                    : FirstMatch(buffer, static_cast<size_t>(count));
}

// Lowers value to candidate unless it is already lower.
void LowerTo(std::atomic<int64_t>& value, int64_t candidate) {
    int64_t now = value.load(std::memory_order_relaxed);
    while (candidate < now && !value.compare_exchange_weak(now, candidate, std::memory_order_relaxed)) {
    }
}

// The forward search over several threads: blocks are taken in file order, each thread
// reading and searching its own, and no block is started beyond the first match found
// (or the first block that failed to read), so every block before the earliest match has
// been searched when the threads finish. A read that failed before the match is thrown,
// as the search block by block would have met it.
int64_t SearchForwardInParallel(const FileChannel& archive, int64_t candidates,
                                const IndexSearchOptions& options) {
    const int64_t blockSize = options.blockSize;
    const int64_t blockCount = (candidates + blockSize - 1) / blockSize;
    constexpr int64_t None = std::numeric_limits<int64_t>::max();
    std::atomic<int64_t> nextBlock{0};
    std::atomic<int64_t> firstMatch{None};
    std::atomic<int64_t> firstFailedBlock{None};
    std::mutex failureGuard;
    std::exception_ptr firstFailure;
    auto work = [&] {
        const BlockBuffer buffer(static_cast<size_t>(blockSize) + TagLength - 1);
        for (;;) {
            const int64_t block = nextBlock.fetch_add(1, std::memory_order_relaxed);
            const int64_t blockStart = block * blockSize;
            if (block >= blockCount || blockStart > firstMatch.load(std::memory_order_relaxed) ||
                blockStart > firstFailedBlock.load(std::memory_order_relaxed))
                return;
            int64_t match = -1;
            try {
                match = SearchBlock(archive, buffer.bytes, blockStart,
                                    std::min(blockSize, candidates - blockStart), false);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureGuard);
                if (blockStart < firstFailedBlock.load(std::memory_order_relaxed)) {
                    firstFailure = std::current_exception();
                    firstFailedBlock.store(blockStart, std::memory_order_relaxed);
                }
                continue;
            }
            if (match >= 0)
                LowerTo(firstMatch, blockStart + match);
        }
    };
    std::vector<std::thread> helpers;
    const int wanted = static_cast<int>(std::min<int64_t>(options.threads, blockCount)) - 1;
    try {
        for (int i = 0; i < wanted; ++i)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads only make the search slower.
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    const int64_t found = firstMatch.load();
    if (firstFailure && firstFailedBlock.load() < found)
        std::rethrow_exception(firstFailure);
    return found == None ? -1 : found;
}

} // namespace

IndexSearchOptions DefaultIndexSearchOptions() {
    IndexSearchOptions options;
    options.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    return options;
}

int64_t FindIndexPosition(const FileChannel& archive) {
    static const IndexSearchOptions options = DefaultIndexSearchOptions();
    return FindIndexPosition(archive, options);
}

int64_t FindIndexPosition(const FileChannel& archive, const IndexSearchOptions& options) {
    const int64_t fileLength = archive.length();
    if (fileLength < static_cast<int64_t>(TagLength))
        return 0;
    // 0-based offsets 0 .. candidates - 1 can start a tag.
    const int64_t candidates = fileLength - static_cast<int64_t>(TagLength) + 1;
    const bool backward = archive.read(1, 4) == VersionTag;
    const int64_t blockSize = std::max<int64_t>(options.blockSize, 1);

    if (!backward && options.threads > 1 && candidates >= options.parallelFrom) {
        IndexSearchOptions parallel = options;
        parallel.blockSize = blockSize;
        const int64_t match = SearchForwardInParallel(archive, candidates, parallel);
        return match < 0 ? 0 : match + 1;
    }

    // Not zeroed here: every read fills (or zero-fills) the part that is searched.
    const BlockBuffer buffer(static_cast<size_t>(std::min(candidates, blockSize)) + TagLength - 1);
    if (backward) {
        for (int64_t blockEnd = candidates; blockEnd > 0;) {
            const int64_t blockStart = std::max<int64_t>(0, blockEnd - blockSize);
            const int64_t match = SearchBlock(archive, buffer.bytes, blockStart, blockEnd - blockStart, true);
            if (match >= 0)
                return blockStart + match + 1;
            blockEnd = blockStart;
        }
    } else {
        for (int64_t blockStart = 0; blockStart < candidates; blockStart += blockSize) {
            const int64_t match = SearchBlock(archive, buffer.bytes, blockStart,
                                              std::min(blockSize, candidates - blockStart), false);
            if (match >= 0)
                return blockStart + match + 1;
        }
    }
    return 0;
}

} // namespace dat

namespace dat {

bool WriteWouldMisleadIndexSearch(const FileChannel& archive, int64_t indexOffset, int64_t at,
                                  std::string_view newBytes) {
    const int64_t fileLength = archive.length();
    const bool fromEnd = archive.read(1, 4) == VersionTag;
    const int64_t windowStart = std::max<int64_t>(0, at - 3);
    const int64_t afterEnd = std::min<int64_t>(fileLength, at + static_cast<int64_t>(newBytes.size()) + 3);
    std::string window = archive.read(windowStart + 1, at - windowStart);
    window += newBytes;
    const int64_t tailStart = at + static_cast<int64_t>(newBytes.size());
    if (afterEnd > tailStart)
        window += archive.read(tailStart + 1, afterEnd - tailStart);
    for (size_t found = window.find(IndexTag); found != std::string::npos;
         found = window.find(IndexTag, found + 1)) {
        const int64_t offset = windowStart + static_cast<int64_t>(found);
        if (offset + 4 > fileLength)
            continue;
        if (fromEnd ? offset > indexOffset : offset < indexOffset)
            return true;
    }
    return false;
}

} // namespace dat
