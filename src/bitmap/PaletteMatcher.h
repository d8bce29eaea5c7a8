#pragma once

#include "archive/Document.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace dat {

// MatchPaletteIndex over one palette: starting from index 0 with the differences
// (255, 255, 255), walk the colours 0..255 and move to every colour that is no worse
// in each of red, green and blue separately; the first exact colour ends the walk.
// This is not a nearest-colour search: a colour closer in two components but farther
// in the third is passed over, and of equal candidates the later one wins.
//
// For speed the matcher remembers colours it has matched (a direct-mapped memory of
// 2^16 colour -> index pairs, 256 KiB, so repeated colours are answered at once; the
// palette's own colours are placed there first and never pushed out), and
// walks the palette for 32 or 64 colours side by side, one palette colour at a time;
// with AVX2 it passes over the palette colours that none of 32 nearby colours can move
// to. Every way gives exactly the plain walk's answer.
class PaletteMatcher {
public:
    // How the colours are walked side by side: Best picks the widest the processor
    // offers; the others are there so that tests can hold each one to the plain walk.
    // A kind the processor lacks falls back to the next narrower one.
    enum class Lanes { Best, Avx2, Sse2, Plain };

    explicit PaletteMatcher(const Palette& palette, Lanes lanes = Lanes::Best);
    ~PaletteMatcher();
    PaletteMatcher(const PaletteMatcher&) = delete;
    PaletteMatcher& operator=(const PaletteMatcher&) = delete;
    PaletteMatcher(PaletteMatcher&&) noexcept;
    PaletteMatcher& operator=(PaletteMatcher&&) noexcept;

    uint8_t MatchPaletteIndex(uint8_t red, uint8_t green, uint8_t blue);
    uint8_t MatchPaletteIndex(const Rgb& colour) {
        return MatchPaletteIndex(colour[0], colour[1], colour[2]);
    }

    // The indexes of count pixels stored as bitmap files hold them: blue, green, red.
    void MatchBgrPixels(const uint8_t* bgr, size_t count, uint8_t* indexes);
    void MatchPixels(std::span<const Rgb> pixels, uint8_t* indexes);

    // A picture row after row: each row of width pixels (blue, green, red, as bitmap
    // files hold them) is compared with the row handed just before, whose indexes the
    // caller gives as previous (nullptr when there is none or it had another width), and
    // a stretch equal to it takes its indexes. Colours the memory lacks are walked
    // together later, so the indexes of every row handed must stay in place; they are
    // all written once FinishRows() has returned.
    void MatchBgrRow(const uint8_t* bgr, size_t width, uint8_t* indexes, const uint8_t* previous);
    void FinishRows();
    // A whole picture held top row first (3 x width bytes a row), its rows handed bottom
    // row first as a bitmap file stores them, then finished: indexes holds width x height.
    void MatchBgrPicture(const uint8_t* bgr, size_t width, size_t height, uint8_t* indexes);

    // The walk itself, without the memory of earlier colours: for one colour, and for
    // many side by side (colours as red + 256 green + 65536 blue).
    uint8_t WalkPalette(uint8_t red, uint8_t green, uint8_t blue) const;
    void WalkPalette(std::span<const uint32_t> colours, uint8_t* indexes) const;

    struct Tables; // the palette laid out for the walk, and the memory (in the source)

private:
    std::unique_ptr<Tables> tables_;
};

// The walk written plainly, one colour after the other: the reference the fast
// matcher is held to.
uint8_t MatchPaletteIndexPlain(const Palette& palette, uint8_t red, uint8_t green, uint8_t blue);

} // namespace dat
