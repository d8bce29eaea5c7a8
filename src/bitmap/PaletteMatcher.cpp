#include "bitmap/PaletteMatcher.h"

#include "host/CpuFeatures.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#define DAT_X86_VECTORS 1
#include <immintrin.h>
#endif

namespace dat {

namespace {

constexpr int MemoryBits = 16;
constexpr uint32_t MemorySize = uint32_t{1} << MemoryBits;
constexpr uint32_t ColourMask = 0xFFFFFF;

inline uint8_t Difference(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(a > b ? a - b : b - a);
}

inline uint32_t ColourKey(uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t{red} | (uint32_t{green} << 8) | (uint32_t{blue} << 16);
}

inline uint32_t MemorySlot(uint32_t key, uint32_t multiplier) {
    return (key * multiplier) >> (32 - MemoryBits);
}

// Multipliers tried in turn until the palette's colours all get slots of their own.
constexpr uint32_t SlotMultipliers[] = {0x9E3779B1u,      0x85EBCA77u, 0xC2B2AE3Du, 0x27D4EB2Fu, 0x165667B1u,
                                        0xD3A2646Cu | 1u, 0xFD7046C5u, 0xB55A4F09u, 0x2545F491u, 0x5851F42Du};

// Colours of a stretch of rows left for the walk before they are walked together.
constexpr size_t MaxPending = 65536;

// Colours walked side by side: at most this many at a time.
constexpr size_t MaxLanes = 32;

} // namespace

// The palette as three arrays (one per component), the lowest index of each colour,
// and the memory: slot -> colour (low 24 bits) and its index (high 8 bits). Every slot
// holds a true pair at all times (it starts as black's), so no slot needs a mark.
struct PaletteMatcher::Tables {
    alignas(64) uint8_t red[256];
    alignas(64) uint8_t green[256];
    alignas(64) uint8_t blue[256];
    uint8_t firstOfColour[256]; // lowest index bearing the same colour
    std::vector<uint32_t> memory;
    uint32_t multiplier = SlotMultipliers[0];
    // Bit per slot: 1 where the slot holds a palette colour, never replaced (8 KiB, so
    // that asking it costs little beside the memory's own writes).
    std::vector<uint64_t> pinned;
    bool isPinned(uint32_t slot) const { return (pinned[slot / 64] >> (slot % 64)) & 1u; }
    // Rows handed one after the other: the colours of the last one, and per block of
    // eight pixels whether its indexes still wait for the walk.
    std::vector<uint32_t> rowColours, lastRowColours;
    std::vector<uint8_t> rowWaits, lastRowWaits;
    std::vector<uint32_t> askSlots, askPlaces; // pixels of a row left to ask the memory
    std::vector<uint32_t> pendingColours;      // distinct within a run, to be walked
    std::vector<uint8_t*> pendingPlaces;       // where each waiting pixel's index goes
    std::vector<uint32_t> pendingOf;           // which of pendingColours it waits for
    std::vector<uint8_t> pendingFound;
    bool vectorRows = false; // rows compared eight pixels at a time (AVX2)
    bool busyRows = false;
    // Scratch lists of one stretch of pixels, kept to spare their allocation.
    std::vector<uint32_t> unknown;
    std::vector<uint32_t> waiting;
    std::vector<uint8_t> found;
    // Walks 32 colours (component arrays of 32 bytes); gives the chosen index and
    // whether the walk ended on an exact colour.
    using WalkLanes = void (*)(const Tables&, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*,
                               uint8_t*);
    WalkLanes walkLanes = nullptr;
    // With AVX2: 32 colours close together, and 64 colours of any kind.
    WalkLanes walkNear = nullptr;
    WalkLanes walkWide = nullptr;
};

namespace {

using Tables = PaletteMatcher::Tables;

// Every lane walks all 256 colours. Once a lane has met its exact colour its
// differences are 0, so afterwards it only moves to later copies of that colour;
// firstOfColour takes it back to the first one, where the walk would have stopped.
void WalkLanesPlain(const Tables& t, const uint8_t* r, const uint8_t* g, const uint8_t* b, uint8_t* chosen,
                    uint8_t* exact) {
    for (size_t lane = 0; lane < MaxLanes; ++lane) {
        uint8_t bestR = 255, bestG = 255, bestB = 255, pick = 0;
        for (int i = 0; i < 256; ++i) {
            const uint8_t dR = Difference(r[lane], t.red[i]);
            const uint8_t dG = Difference(g[lane], t.green[i]);
            const uint8_t dB = Difference(b[lane], t.blue[i]);
            if (dR <= bestR && dG <= bestG && dB <= bestB) {
                bestR = dR;
                bestG = dG;
                bestB = dB;
                pick = static_cast<uint8_t>(i);
            }
        }
        chosen[lane] = pick;
        exact[lane] = (bestR | bestG | bestB) == 0;
    }
}

#if defined(DAT_X86_VECTORS)
// Each step of the walk depends on the step before (the bests), so two groups of lanes
// are walked in one loop to give the processor independent work while it waits.

// 2 x 16 lanes with SSE2, which every x86-64 processor has.
__attribute__((target("sse2"))) void WalkLanesSse2(const Tables& t, const uint8_t* r, const uint8_t* g,
                                                   const uint8_t* b, uint8_t* chosen, uint8_t* exact) {
    const __m128i ones = _mm_set1_epi8(-1);
    const __m128i zero = _mm_setzero_si128();
    const __m128i step = _mm_set1_epi8(1);
    for (size_t first = 0; first < MaxLanes; first += 32) {
        const __m128i Ra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + first));
        const __m128i Ga = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + first));
        const __m128i Ba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + first));
        const __m128i Rb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + first + 16));
        const __m128i Gb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + first + 16));
        const __m128i Bb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + first + 16));
        __m128i bestRa = ones, bestGa = ones, bestBa = ones, pickA = zero;
        __m128i bestRb = ones, bestGb = ones, bestBb = ones, pickB = zero;
        __m128i index = zero;
        for (int i = 0; i < 256; ++i) {
            const __m128i pr = _mm_set1_epi8(static_cast<char>(t.red[i]));
            const __m128i pg = _mm_set1_epi8(static_cast<char>(t.green[i]));
            const __m128i pb = _mm_set1_epi8(static_cast<char>(t.blue[i]));
            const __m128i dRa = _mm_or_si128(_mm_subs_epu8(Ra, pr), _mm_subs_epu8(pr, Ra));
            const __m128i dGa = _mm_or_si128(_mm_subs_epu8(Ga, pg), _mm_subs_epu8(pg, Ga));
            const __m128i dBa = _mm_or_si128(_mm_subs_epu8(Ba, pb), _mm_subs_epu8(pb, Ba));
            const __m128i dRb = _mm_or_si128(_mm_subs_epu8(Rb, pr), _mm_subs_epu8(pr, Rb));
            const __m128i dGb = _mm_or_si128(_mm_subs_epu8(Gb, pg), _mm_subs_epu8(pg, Gb));
            const __m128i dBb = _mm_or_si128(_mm_subs_epu8(Bb, pb), _mm_subs_epu8(pb, Bb));
            // Refused where any difference exceeds its best.
            const __m128i refusedA =
                _mm_xor_si128(_mm_cmpeq_epi8(_mm_or_si128(_mm_or_si128(_mm_subs_epu8(dRa, bestRa),
                                                                       _mm_subs_epu8(dGa, bestGa)),
                                                          _mm_subs_epu8(dBa, bestBa)),
                                             zero),
                              ones);
            const __m128i refusedB =
                _mm_xor_si128(_mm_cmpeq_epi8(_mm_or_si128(_mm_or_si128(_mm_subs_epu8(dRb, bestRb),
                                                                       _mm_subs_epu8(dGb, bestGb)),
                                                          _mm_subs_epu8(dBb, bestBb)),
                                             zero),
                              ones);
            // Where accepted the differences are within the bests, so min takes them;
            // the index only grows, so max takes an accepted one.
            bestRa = _mm_min_epu8(bestRa, _mm_or_si128(dRa, refusedA));
            bestGa = _mm_min_epu8(bestGa, _mm_or_si128(dGa, refusedA));
            bestBa = _mm_min_epu8(bestBa, _mm_or_si128(dBa, refusedA));
            pickA = _mm_max_epu8(pickA, _mm_andnot_si128(refusedA, index));
            bestRb = _mm_min_epu8(bestRb, _mm_or_si128(dRb, refusedB));
            bestGb = _mm_min_epu8(bestGb, _mm_or_si128(dGb, refusedB));
            bestBb = _mm_min_epu8(bestBb, _mm_or_si128(dBb, refusedB));
            pickB = _mm_max_epu8(pickB, _mm_andnot_si128(refusedB, index));
            index = _mm_add_epi8(index, step);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(chosen + first), pickA);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(chosen + first + 16), pickB);
        const __m128i exactA = _mm_cmpeq_epi8(_mm_or_si128(_mm_or_si128(bestRa, bestGa), bestBa), zero);
        const __m128i exactB = _mm_cmpeq_epi8(_mm_or_si128(_mm_or_si128(bestRb, bestGb), bestBb), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(exact + first), _mm_and_si128(exactA, step));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(exact + first + 16), _mm_and_si128(exactB, step));
    }
}

// 2 x 32 lanes with AVX2, every palette colour: for colours too far apart for the box
// below to help.
__attribute__((target("avx2"))) void WalkLanesAvx2Wide(const Tables& t, const uint8_t* r, const uint8_t* g,
                                                       const uint8_t* b, uint8_t* chosen, uint8_t* exact) {
    const __m256i Ra = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r));
    const __m256i Ga = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g));
    const __m256i Ba = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i Rb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + 32));
    const __m256i Gb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g + 32));
    const __m256i Bb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i step = _mm256_set1_epi8(1);
    __m256i bestRa = _mm256_set1_epi8(-1), bestGa = bestRa, bestBa = bestRa, pickA = zero;
    __m256i bestRb = bestRa, bestGb = bestRa, bestBb = bestRa, pickB = zero;
    __m256i index = zero;
    for (int i = 0; i < 256; ++i) {
        const __m256i pr = _mm256_set1_epi8(static_cast<char>(t.red[i]));
        const __m256i pg = _mm256_set1_epi8(static_cast<char>(t.green[i]));
        const __m256i pb = _mm256_set1_epi8(static_cast<char>(t.blue[i]));
        const __m256i dRa = _mm256_or_si256(_mm256_subs_epu8(Ra, pr), _mm256_subs_epu8(pr, Ra));
        const __m256i dGa = _mm256_or_si256(_mm256_subs_epu8(Ga, pg), _mm256_subs_epu8(pg, Ga));
        const __m256i dBa = _mm256_or_si256(_mm256_subs_epu8(Ba, pb), _mm256_subs_epu8(pb, Ba));
        const __m256i dRb = _mm256_or_si256(_mm256_subs_epu8(Rb, pr), _mm256_subs_epu8(pr, Rb));
        const __m256i dGb = _mm256_or_si256(_mm256_subs_epu8(Gb, pg), _mm256_subs_epu8(pg, Gb));
        const __m256i dBb = _mm256_or_si256(_mm256_subs_epu8(Bb, pb), _mm256_subs_epu8(pb, Bb));
        const __m256i okA = _mm256_cmpeq_epi8(
            _mm256_or_si256(_mm256_or_si256(_mm256_subs_epu8(dRa, bestRa), _mm256_subs_epu8(dGa, bestGa)),
                            _mm256_subs_epu8(dBa, bestBa)),
            zero);
        const __m256i okB = _mm256_cmpeq_epi8(
            _mm256_or_si256(_mm256_or_si256(_mm256_subs_epu8(dRb, bestRb), _mm256_subs_epu8(dGb, bestGb)),
                            _mm256_subs_epu8(dBb, bestBb)),
            zero);
        bestRa = _mm256_blendv_epi8(bestRa, dRa, okA);
        bestGa = _mm256_blendv_epi8(bestGa, dGa, okA);
        bestBa = _mm256_blendv_epi8(bestBa, dBa, okA);
        pickA = _mm256_max_epu8(pickA, _mm256_and_si256(okA, index));
        bestRb = _mm256_blendv_epi8(bestRb, dRb, okB);
        bestGb = _mm256_blendv_epi8(bestGb, dGb, okB);
        bestBb = _mm256_blendv_epi8(bestBb, dBb, okB);
        pickB = _mm256_max_epu8(pickB, _mm256_and_si256(okB, index));
        index = _mm256_add_epi8(index, step);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(chosen), pickA);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(chosen + 32), pickB);
    const __m256i exactA = _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_or_si256(bestRa, bestGa), bestBa), zero);
    const __m256i exactB = _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_or_si256(bestRb, bestGb), bestBb), zero);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(exact), _mm256_and_si256(exactA, step));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(exact + 32), _mm256_and_si256(exactB, step));
}

// 32 lanes with AVX2, skipping the palette colours that no lane can move to. Lane L
// can only move to a colour inside its window (its colour plus or minus its bests), so
// a colour outside the box around all 32 windows is passed over by every lane. Pixels
// that come one after the other have similar colours, so that box is small once the
// bests have shrunk. The box is worked out anew after every few colours walked; a box
// that is out of date is only larger than needed, never wrong.
struct Avx2Lanes {
    __m256i red, green, blue;
    __m256i bestR, bestG, bestB, pick;
};

__attribute__((target("avx2"))) inline void StepAvx2(const Tables& t, Avx2Lanes& l, int i) {
    const __m256i pr = _mm256_set1_epi8(static_cast<char>(t.red[i]));
    const __m256i pg = _mm256_set1_epi8(static_cast<char>(t.green[i]));
    const __m256i pb = _mm256_set1_epi8(static_cast<char>(t.blue[i]));
    const __m256i dR = _mm256_or_si256(_mm256_subs_epu8(l.red, pr), _mm256_subs_epu8(pr, l.red));
    const __m256i dG = _mm256_or_si256(_mm256_subs_epu8(l.green, pg), _mm256_subs_epu8(pg, l.green));
    const __m256i dB = _mm256_or_si256(_mm256_subs_epu8(l.blue, pb), _mm256_subs_epu8(pb, l.blue));
    const __m256i ok = _mm256_cmpeq_epi8(
        _mm256_or_si256(_mm256_or_si256(_mm256_subs_epu8(dR, l.bestR), _mm256_subs_epu8(dG, l.bestG)),
                        _mm256_subs_epu8(dB, l.bestB)),
        _mm256_setzero_si256());
    l.bestR = _mm256_blendv_epi8(l.bestR, dR, ok);
    l.bestG = _mm256_blendv_epi8(l.bestG, dG, ok);
    l.bestB = _mm256_blendv_epi8(l.bestB, dB, ok);
    // The index only grows, so max takes an accepted one.
    l.pick = _mm256_max_epu8(l.pick, _mm256_and_si256(ok, _mm256_set1_epi8(static_cast<char>(i))));
}

__attribute__((target("avx2"))) inline uint8_t SmallestAvx2(__m256i v) {
    __m128i x = _mm_min_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    x = _mm_min_epu8(x, _mm_srli_si128(x, 8));
    x = _mm_min_epu8(x, _mm_srli_si128(x, 4));
    x = _mm_min_epu8(x, _mm_srli_si128(x, 2));
    x = _mm_min_epu8(x, _mm_srli_si128(x, 1));
    return static_cast<uint8_t>(_mm_cvtsi128_si32(x));
}

__attribute__((target("avx2"))) inline uint8_t LargestAvx2(__m256i v) {
    __m128i x = _mm_max_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    x = _mm_max_epu8(x, _mm_srli_si128(x, 8));
    x = _mm_max_epu8(x, _mm_srli_si128(x, 4));
    x = _mm_max_epu8(x, _mm_srli_si128(x, 2));
    x = _mm_max_epu8(x, _mm_srli_si128(x, 1));
    return static_cast<uint8_t>(_mm_cvtsi128_si32(x));
}

// Bit j of block k: palette colour 32 k + j lies inside the box.
__attribute__((target("avx2"))) void CandidatesAvx2(const Tables& t, const Avx2Lanes& l, int firstBlock,
                                                    uint32_t* blocks) {
    const __m256i loR = _mm256_set1_epi8(static_cast<char>(SmallestAvx2(_mm256_subs_epu8(l.red, l.bestR))));
    const __m256i hiR = _mm256_set1_epi8(static_cast<char>(LargestAvx2(_mm256_adds_epu8(l.red, l.bestR))));
    const __m256i loG = _mm256_set1_epi8(static_cast<char>(SmallestAvx2(_mm256_subs_epu8(l.green, l.bestG))));
    const __m256i hiG = _mm256_set1_epi8(static_cast<char>(LargestAvx2(_mm256_adds_epu8(l.green, l.bestG))));
    const __m256i loB = _mm256_set1_epi8(static_cast<char>(SmallestAvx2(_mm256_subs_epu8(l.blue, l.bestB))));
    const __m256i hiB = _mm256_set1_epi8(static_cast<char>(LargestAvx2(_mm256_adds_epu8(l.blue, l.bestB))));
    for (int k = firstBlock; k < 8; ++k) {
        const __m256i pr = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.red + 32 * k));
        const __m256i pg = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.green + 32 * k));
        const __m256i pb = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.blue + 32 * k));
        // Outside where below the low edge or above the high edge of any component.
        const __m256i outside = _mm256_or_si256(
            _mm256_or_si256(_mm256_or_si256(_mm256_subs_epu8(loR, pr), _mm256_subs_epu8(pr, hiR)),
                            _mm256_or_si256(_mm256_subs_epu8(loG, pg), _mm256_subs_epu8(pg, hiG))),
            _mm256_or_si256(_mm256_subs_epu8(loB, pb), _mm256_subs_epu8(pb, hiB)));
        blocks[k] =
            static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(outside, _mm256_setzero_si256())));
    }
}

__attribute__((target("avx2"))) void WalkLanesAvx2Near(const Tables& t, const uint8_t* r, const uint8_t* g,
                                                       const uint8_t* b, uint8_t* chosen, uint8_t* exact) {
    constexpr int StepsPerBox = 6;
    Avx2Lanes l;
    l.red = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r));
    l.green = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g));
    l.blue = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    l.bestR = l.bestG = l.bestB = _mm256_set1_epi8(-1);
    l.pick = _mm256_setzero_si256();
    // Every window holds everything at first.
    int next = 0;
    for (; next < StepsPerBox; ++next) {
        StepAvx2(t, l, next);
    }
    uint32_t blocks[8];
    while (next < 256) {
        const int firstBlock = next / 32;
        CandidatesAvx2(t, l, firstBlock, blocks);
        blocks[firstBlock] &= ~uint32_t{0} << (next % 32);
        int steps = 0;
        int k = firstBlock;
        next = 256;
        while (k < 8) {
            if (blocks[k] == 0) {
                ++k;
                continue;
            }
            const int i = 32 * k + std::countr_zero(blocks[k]);
            blocks[k] &= blocks[k] - 1;
            StepAvx2(t, l, i);
            if (++steps == StepsPerBox) {
                next = i + 1;
                break;
            }
        }
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(chosen), l.pick);
    const __m256i isExact = _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_or_si256(l.bestR, l.bestG), l.bestB),
                                              _mm256_setzero_si256());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(exact), _mm256_and_si256(isExact, _mm256_set1_epi8(1)));
}
#endif

} // namespace

PaletteMatcher::PaletteMatcher(const Palette& palette, Lanes lanes) : tables_(std::make_unique<Tables>()) {
    Tables& t = *tables_;
    for (int i = 0; i < 256; ++i) {
        t.red[i] = palette[i][0];
        t.green[i] = palette[i][1];
        t.blue[i] = palette[i][2];
        t.firstOfColour[i] = static_cast<uint8_t>(i);
        for (int j = 0; j < i; ++j) {
            if (palette[j] == palette[i]) {
                t.firstOfColour[i] = static_cast<uint8_t>(j);
                break;
            }
        }
    }
    t.walkLanes = WalkLanesPlain;
#if defined(DAT_X86_VECTORS)
    const bool avx2 =
        lanes != Lanes::Sse2 && lanes != Lanes::Plain && VectorWidthAvailable(VectorWidth::Avx2);
    if (avx2) {
        t.walkNear = WalkLanesAvx2Near;
        t.walkWide = WalkLanesAvx2Wide;
    } else if (lanes != Lanes::Plain && VectorWidthAvailable(VectorWidth::Sse2)) {
        t.walkLanes = WalkLanesSse2;
    }
#else
    (void)lanes;
#endif
    // The walk ends on a palette colour at its first exact copy, so the palette's colours
    // are known before any walk; they go into the memory first and stay there.
    for (const uint32_t multiplier : SlotMultipliers) {
        t.multiplier = multiplier;
        bool apart = true;
        std::vector<uint8_t> used(MemorySize, 0);
        for (int i = 0; i < 256 && apart; ++i) {
            if (t.firstOfColour[i] != i) {
                continue;
            }
            uint8_t& slot = used[MemorySlot(ColourKey(t.red[i], t.green[i], t.blue[i]), multiplier)];
            apart = slot == 0;
            slot = 1;
        }
        if (apart) {
            break;
        }
    }
    const uint32_t black = uint32_t{WalkPalette(0, 0, 0)} << 24;
    t.memory.assign(MemorySize, black);
    t.pinned.assign(MemorySize / 64, 0);
    for (int i = 255; i >= 0; --i) { // the lowest index of a colour written last
        const uint32_t key = ColourKey(t.red[i], t.green[i], t.blue[i]);
        const uint32_t slot = MemorySlot(key, t.multiplier);
        if (!t.isPinned(slot) || (t.memory[slot] & ColourMask) == key) {
            t.memory[slot] = key | (uint32_t{t.firstOfColour[i]} << 24);
            t.pinned[slot / 64] |= uint64_t{1} << (slot % 64);
        }
    }
#if defined(DAT_X86_VECTORS)
    t.vectorRows = avx2;
#endif
}

PaletteMatcher::~PaletteMatcher() = default;
PaletteMatcher::PaletteMatcher(PaletteMatcher&&) noexcept = default;
PaletteMatcher& PaletteMatcher::operator=(PaletteMatcher&&) noexcept = default;

void PaletteMatcher::WalkPalette(std::span<const uint32_t> colours, uint8_t* indexes) const {
    const Tables& t = *tables_;
    // Two groups of lanes: the second half is filled with groups that are far apart,
    // walked two at a time.
    alignas(32) uint8_t r[2 * MaxLanes], g[2 * MaxLanes], b[2 * MaxLanes];
    alignas(32) uint8_t chosen[2 * MaxLanes], exact[2 * MaxLanes];
    size_t wideStart = 0, wideCount = 0;
    bool wideWaiting = false;
    const auto deliver = [&](const uint8_t* pick, const uint8_t* isExact, size_t start, size_t count) {
        for (size_t lane = 0; lane < count; ++lane) {
            indexes[start + lane] = isExact[lane] ? t.firstOfColour[pick[lane]] : pick[lane];
        }
    };
    for (size_t start = 0; start < colours.size(); start += MaxLanes) {
        const size_t count = std::min(MaxLanes, colours.size() - start);
        uint8_t* const laneR = wideWaiting ? r + MaxLanes : r;
        uint8_t* const laneG = wideWaiting ? g + MaxLanes : g;
        uint8_t* const laneB = wideWaiting ? b + MaxLanes : b;
        uint8_t lowR = 255, lowG = 255, lowB = 255, highR = 0, highG = 0, highB = 0;
        for (size_t lane = 0; lane < MaxLanes; ++lane) {
            const uint32_t key = colours[start + (lane < count ? lane : 0)];
            laneR[lane] = static_cast<uint8_t>(key);
            laneG[lane] = static_cast<uint8_t>(key >> 8);
            laneB[lane] = static_cast<uint8_t>(key >> 16);
            lowR = std::min(lowR, laneR[lane]);
            highR = std::max(highR, laneR[lane]);
            lowG = std::min(lowG, laneG[lane]);
            highG = std::max(highG, laneG[lane]);
            lowB = std::min(lowB, laneB[lane]);
            highB = std::max(highB, laneB[lane]);
        }
        if (t.walkNear == nullptr) {
            t.walkLanes(t, r, g, b, chosen, exact);
            deliver(chosen, exact, start, count);
            continue;
        }
        constexpr int NearSpread = 100;
        if (highR - lowR <= NearSpread && highG - lowG <= NearSpread && highB - lowB <= NearSpread) {
            t.walkNear(t, laneR, laneG, laneB, chosen, exact);
            deliver(chosen, exact, start, count);
        } else if (!wideWaiting) {
            wideWaiting = true;
            wideStart = start;
            wideCount = count;
        } else {
            t.walkWide(t, r, g, b, chosen, exact);
            deliver(chosen, exact, wideStart, wideCount);
            deliver(chosen + MaxLanes, exact + MaxLanes, start, count);
            wideWaiting = false;
        }
    }
    if (wideWaiting) {
        std::copy_n(r, MaxLanes, r + MaxLanes);
        std::copy_n(g, MaxLanes, g + MaxLanes);
        std::copy_n(b, MaxLanes, b + MaxLanes);
        t.walkWide(t, r, g, b, chosen, exact);
        deliver(chosen, exact, wideStart, wideCount);
    }
}

uint8_t PaletteMatcher::WalkPalette(uint8_t red, uint8_t green, uint8_t blue) const {
    const Tables& t = *tables_;
    // One colour on its own: walk the colours in turn, but stop at the first exact one.
    uint8_t bestR = 255, bestG = 255, bestB = 255, chosen = 0;
    for (int i = 0; i < 256; ++i) {
        const uint8_t dR = Difference(red, t.red[i]);
        const uint8_t dG = Difference(green, t.green[i]);
        const uint8_t dB = Difference(blue, t.blue[i]);
        if (dR <= bestR && dG <= bestG && dB <= bestB) {
            bestR = dR;
            bestG = dG;
            bestB = dB;
            chosen = static_cast<uint8_t>(i);
            if ((dR | dG | dB) == 0) {
                break;
            }
        }
    }
    return chosen;
}

uint8_t PaletteMatcher::MatchPaletteIndex(uint8_t red, uint8_t green, uint8_t blue) {
    const uint32_t key = ColourKey(red, green, blue);
    const uint32_t place = MemorySlot(key, tables_->multiplier);
    uint32_t& slot = tables_->memory[place];
    if ((slot & ColourMask) == key) {
        return static_cast<uint8_t>(slot >> 24);
    }
    const uint8_t index = WalkPalette(red, green, blue);
    if (!tables_->isPinned(place)) {
        slot = key | (uint32_t{index} << 24);
    }
    return index;
}

namespace {

// The matching of a stretch of pixels of three bytes each, red at redAt and blue at
// blueAt. Colours not in memory are collected (once per run of equal pixels) and walked
// side by side at the end.
template <size_t redAt, size_t blueAt> uint32_t KeyAt(const uint8_t* bytes, bool last) {
    if (last) { // no byte may be read past the pixel
        return ColourKey(bytes[redAt], bytes[1], bytes[blueAt]);
    }
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    if constexpr (redAt == 0) {
        return word & ColourMask;
    } else {
        return __builtin_bswap32(word) >> 8; // blue, green, red turned round
    }
}

template <size_t redAt, size_t blueAt>
size_t MatchStretch(const PaletteMatcher& matcher, Tables& t, const uint8_t* bytes, size_t count,
                    uint8_t* indexes, uint32_t* colours = nullptr) {
    static_assert(std::endian::native == std::endian::little);
    std::vector<uint32_t>& unknown = t.unknown;
    std::vector<uint32_t>& waiting = t.waiting; // the pixel of each unknown colour
    std::vector<uint8_t>& found = t.found;
    unknown.resize(count);
    waiting.resize(count);
    const uint32_t* slots = t.memory.data();
    // Every pixel asks the memory and takes its answer; a colour it does not hold is
    // put on the list as well, which only counts when the answer was wrong. Nothing
    // here branches on the answer, which would be a poor guess on photographs.
    size_t unknownCount = 0;
    const auto match = [&](size_t i, uint32_t key) {
        const uint32_t slot = slots[MemorySlot(key, t.multiplier)];
        indexes[i] = static_cast<uint8_t>(slot >> 24);
        if (colours != nullptr) {
            colours[i] = key;
        }
        unknown[unknownCount] = key;
        waiting[unknownCount] = static_cast<uint32_t>(i);
        unknownCount += (slot & ColourMask) != key;
    };
    for (size_t i = 0; i + 1 < count; ++i) {
        match(i, KeyAt<redAt, blueAt>(bytes + 3 * i, false));
    }
    if (count > 0) {
        match(count - 1, KeyAt<redAt, blueAt>(bytes + 3 * (count - 1), true));
    }
    if (unknownCount == 0) {
        return 0;
    }
    found.resize(unknownCount);
    matcher.WalkPalette(std::span(unknown.data(), unknownCount), found.data());
    uint32_t* memory = t.memory.data();
    for (size_t n = 0; n < unknownCount; ++n) {
        const uint32_t place = MemorySlot(unknown[n], t.multiplier);
        if (!t.isPinned(place)) {
            memory[place] = unknown[n] | (uint32_t{found[n]} << 24);
        }
        indexes[waiting[n]] = found[n];
    }
    return unknownCount;
}

} // namespace

void PaletteMatcher::MatchBgrPixels(const uint8_t* bgr, size_t count, uint8_t* indexes) {
    constexpr size_t Stretch = 8192; // keeps the lists of unknown colours small
    for (size_t start = 0; start < count; start += Stretch) {
        MatchStretch<2, 0>(*this, *tables_, bgr + 3 * start, std::min(Stretch, count - start),
                           indexes + start);
    }
}

void PaletteMatcher::MatchPixels(std::span<const Rgb> pixels, uint8_t* indexes) {
    static_assert(sizeof(Rgb) == 3);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
    constexpr size_t Stretch = 8192;
    for (size_t start = 0; start < pixels.size(); start += Stretch) {
        MatchStretch<0, 2>(*this, *tables_, bytes + 3 * start, std::min(Stretch, pixels.size() - start),
                           indexes + start);
    }
}

namespace {

// One pixel the memory could not answer: its index waits for the walk.
inline void Postpone(Tables& t, uint32_t key, uint8_t* place) {
    // A run of a new colour is walked once.
    if (t.pendingColours.empty() || t.pendingColours.back() != key) {
        t.pendingColours.push_back(key);
    }
    t.pendingPlaces.push_back(place);
    t.pendingOf.push_back(static_cast<uint32_t>(t.pendingColours.size() - 1));
}

// Pixels first .. width of a row, one at a time. A pixel of the colour above takes its
// index unless that one still waits.
void MatchRowPlain(Tables& t, const uint8_t* bgr, size_t first, size_t width, uint8_t* indexes,
                   const uint8_t* previous) {
    const uint32_t* memory = t.memory.data();
    for (size_t x = first; x < width; ++x) {
        const uint8_t* pixel = bgr + 3 * x;
        const uint32_t key = ColourKey(pixel[2], pixel[1], pixel[0]);
        t.rowColours[x] = key;
        t.rowWaits[x] = 0;
        if (previous != nullptr && t.lastRowColours[x] == key && t.lastRowWaits[x] == 0) {
            indexes[x] = previous[x];
            continue;
        }
        const uint32_t slot = memory[MemorySlot(key, t.multiplier)];
        indexes[x] = static_cast<uint8_t>(slot >> 24);
        if ((slot & ColourMask) != key) {
            Postpone(t, key, indexes + x);
            t.rowWaits[x] = 0xFF;
        }
    }
}

#if defined(DAT_X86_VECTORS)
constexpr size_t BlockPixels = 8;

// Eight lanes of 32 bits made into eight bytes, the high byte of each.
__attribute__((target("avx2"))) inline __m128i HighBytesAvx2(__m256i lanes) {
    const __m256i highBytes =
        _mm256_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, //
                         3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i halves = _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1);
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(lanes, highBytes), halves));
}

// Eight pixels at a time and without branches: their colours made from 24 bytes by one
// shuffle, looked up in the memory (eight plain loads, quicker here than a gather), and
// taken from the row above where equal to it. The pixels the memory could not answer are put aside
// afterwards. Gives how far it went: it reads 4 bytes past the eight pixels, so it leaves the last few.
__attribute__((target("avx2"))) size_t MatchRowAvx2(Tables& t, const uint8_t* bgr, size_t width,
                                                    uint8_t* indexes, const uint8_t* previous) {
    const __m256i toColours = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, //
                                               2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m256i colourMask = _mm256_set1_epi32(static_cast<int>(ColourMask));
    const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(t.multiplier));
    const __m256i ones = _mm256_set1_epi8(-1);
    const auto* memory = reinterpret_cast<const int*>(t.memory.data());
    uint32_t* colours = t.rowColours.data();
    const uint32_t* above = previous != nullptr ? t.lastRowColours.data() : colours;
    const uint8_t* aboveWaits = previous != nullptr ? t.lastRowWaits.data() : t.rowWaits.data();
    const uint8_t* aboveIndexes = previous != nullptr ? previous : indexes;
    const __m256i noAbove = previous != nullptr ? _mm256_setzero_si256() : ones;
    uint8_t* waits = t.rowWaits.data();
    size_t x = 0;
    for (; 3 * x + 28 <= 3 * width; x += BlockPixels) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 3 * x));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 3 * x + 12));
        const __m256i keys = _mm256_shuffle_epi8(_mm256_set_m128i(high, low), toColours);
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(colours + x), keys);
        const __m256i beforeWaits = _mm256_or_si256(
            _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(aboveWaits + x))), noAbove);
        const __m256i fromAbove = _mm256_andnot_si256(beforeWaits, _mm256_cmpeq_epi32(keys, before));
        const __m256i slots = _mm256_srli_epi32(_mm256_mullo_epi32(keys, multiplier), 32 - MemoryBits);
        alignas(32) uint32_t at[BlockPixels];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), slots);
        const __m256i pairs = _mm256_setr_epi32(memory[at[0]], memory[at[1]], memory[at[2]], memory[at[3]],
                                                memory[at[4]], memory[at[5]], memory[at[6]], memory[at[7]]);
        const __m256i hit = _mm256_cmpeq_epi32(_mm256_and_si256(pairs, colourMask), keys);
        const __m128i useAbove = HighBytesAvx2(fromAbove);
        const __m128i chosen =
            _mm_blendv_epi8(HighBytesAvx2(pairs),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(aboveIndexes + x)), useAbove);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(indexes + x), chosen);
        const __m128i waiting = HighBytesAvx2(_mm256_xor_si256(_mm256_or_si256(hit, fromAbove), ones));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(waits + x), waiting);
    }
    // The waiting pixels, put aside block by block.
    for (size_t first = 0; first < x; first += BlockPixels) {
        uint64_t block;
        std::memcpy(&block, waits + first, BlockPixels);
        while (block != 0) {
            const auto lane = static_cast<size_t>(std::countr_zero(block) / 8);
            block &= ~(uint64_t{0xFF} << (8 * lane));
            Postpone(t, colours[first + lane], indexes + first + lane);
        }
    }
    return x;
}
#endif

} // namespace

void PaletteMatcher::MatchBgrRow(const uint8_t* bgr, size_t width, uint8_t* indexes,
                                 const uint8_t* previous) {
    Tables& t = *tables_;
    if (t.pendingPlaces.size() >= MaxPending) {
        FinishRows();
    }
    if (previous == nullptr || t.lastRowColours.size() != width) {
        previous = nullptr;
    }
    // Rows where most colours are new (photographs) gain nothing from the row above and
    // lose by putting so many pixels aside: they are matched and walked there and then,
    // and the next row is not compared with them.
    if (t.busyRows) {
        const size_t unknown = MatchStretch<2, 0>(*this, t, bgr, width, indexes);
        t.busyRows = unknown > width / 4;
        t.lastRowColours.clear();
        return;
    }
    t.rowColours.resize(width);
    t.rowWaits.resize(width);
    const size_t pendingBefore = t.pendingPlaces.size();
    size_t x = 0;
#if defined(DAT_X86_VECTORS)
    if (t.vectorRows)
        x = MatchRowAvx2(t, bgr, width, indexes, previous);
#endif
    MatchRowPlain(t, bgr, x, width, indexes, previous);
    t.busyRows = width >= 64 && t.pendingPlaces.size() - pendingBefore > width / 4;
    std::swap(t.rowColours, t.lastRowColours);
    std::swap(t.rowWaits, t.lastRowWaits);
}

void PaletteMatcher::FinishRows() {
    Tables& t = *tables_;
    if (!t.pendingColours.empty()) {
        // Scattered colours are put in order of their place in a coarse grid of the
        // colour cube, so that the colours walked side by side are near each other.
        const size_t count = t.pendingColours.size();
        std::vector<uint32_t>& order = t.unknown;
        std::vector<uint32_t>& sorted = t.waiting;
        order.resize(count);
        sorted.resize(count);
        std::vector<uint32_t> starts(513, 0);
        const auto cell = [](uint32_t key) {
            return ((key >> 5) & 7) | ((key >> 10) & 56) | ((key >> 15) & 448);
        };
        for (const uint32_t key : t.pendingColours) {
            ++starts[cell(key) + 1];
        }
        for (size_t c = 1; c < starts.size(); ++c) {
            starts[c] += starts[c - 1];
        }
        for (size_t n = 0; n < count; ++n) {
            const uint32_t at = starts[cell(t.pendingColours[n])]++;
            order[at] = static_cast<uint32_t>(n);
            sorted[at] = t.pendingColours[n];
        }
        t.found.resize(count);
        WalkPalette(sorted, t.found.data());
        t.pendingFound.resize(count);
        for (size_t n = 0; n < count; ++n) {
            t.pendingFound[order[n]] = t.found[n];
        }
        for (size_t n = 0; n < t.pendingColours.size(); ++n) {
            const uint32_t place = MemorySlot(t.pendingColours[n], t.multiplier);
            if (!t.isPinned(place)) {
                t.memory[place] = t.pendingColours[n] | (uint32_t{t.pendingFound[n]} << 24);
            }
        }
        for (size_t n = 0; n < t.pendingPlaces.size(); ++n) {
            *t.pendingPlaces[n] = t.pendingFound[t.pendingOf[n]];
        }
    }
    t.pendingColours.clear();
    t.pendingPlaces.clear();
    t.pendingOf.clear();
    // Every index handed is in place now, so the last row can be copied from again.
    std::fill(t.lastRowWaits.begin(), t.lastRowWaits.end(), uint8_t{0});
}

uint8_t MatchPaletteIndexPlain(const Palette& palette, uint8_t red, uint8_t green, uint8_t blue) {
    int bestR = 255;
    int bestG = 255;
    int bestB = 255;
    int chosen = 0;
    for (int i = 0; i < 256; ++i) {
        const int dR = std::abs(red - palette[i][0]);
        const int dG = std::abs(green - palette[i][1]);
        const int dB = std::abs(blue - palette[i][2]);
        if (dR <= bestR && dG <= bestG && dB <= bestB) {
            chosen = i;
            bestR = dR;
            bestG = dG;
            bestB = dB;
            if (dR == 0 && dG == 0 && dB == 0) {
                break;
            }
        }
    }
    return static_cast<uint8_t>(chosen);
}

void PaletteMatcher::MatchBgrPicture(const uint8_t* bgr, size_t width, size_t height, uint8_t* indexes) {
    const uint8_t* previous = nullptr;
    for (size_t n = 0; n < height; ++n) {
        const size_t y = height - 1 - n;
        MatchBgrRow(bgr + 3 * y * width, width, indexes + y * width, previous);
        previous = indexes + y * width;
    }
    FinishRows();
}

} // namespace dat
