// make-sample-archive OUT: writes the bundled sample archive. Three palettes, a few
// dozen pictures drawn here (tiles, sprites on the key colour 255, gradients, lettering,
// noise and rows that exercise the longest codes), a text and two sound entries that
// the editor lists and carries along, and the index last. The output is the same, byte
// for byte, on every run.

#include "archive/FieldAccess.h"
#include "image/RowEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using dat::LongToBytes;

// High byte first, as the archive's 16-bit fields are written: 300 becomes 1, 44. Bits above the
// low 16 are dropped.
std::string TwoBytes(int number) {
    return {static_cast<char>((number >> 8) & 0xff), static_cast<char>(number & 0xff)};
}

// ---- palettes --------------------------------------------------------------------

struct Colour {
    // Each channel is 0..255. As int it can be multiplied by 257 in PaletteChunk without wrapping
    // at 8 bits.
    int red, green, blue;
};

// Every palette shares one layout, so a picture keeps its shapes when it is given
// another palette and only its colours change:
//   0 black; 1..15 plain colours; 16..239 seven ramps of 32 shades, dark to light;
//   240..254 greys; 255 the key colour that sprites use for their background.
constexpr int Black = 0;
// These numbers are positions in the plain table of ThemedPalette, so the two must change
// together. GreyPalette has no such table: there index 4 is simply grey level 4.
constexpr int White = 1;
constexpr int LightGrey = 2;
constexpr int DarkGrey = 3;
constexpr int Red = 4;
constexpr int Green = 5;
constexpr int Blue = 6;
constexpr int Yellow = 7;
constexpr int Brown = 8;
constexpr int Orange = 9;
constexpr int DarkGreen = 10;
constexpr int Sky = 11;
constexpr int Purple = 12;
constexpr int Pink = 13;
constexpr int Cream = 14;
constexpr int Navy = 15;
// 7 ramps of 32 shades take 224 indices, 16 to 239, which is why FirstGrey is 240. Changing either
// count moves the ramps into the greys or leaves a gap.
constexpr int RampCount = 7;
constexpr int RampLength = 32;
constexpr int FirstGrey = 240;
constexpr int Key = 255;

// Shade 0..31 of ramp 0..6.
uint8_t Shade(int ramp, int shade) {
    // Both arguments are clamped, so a formula that overshoots stays in its ramp: Shade(1, 40) is
    // 16 + 32 + 31 = 79. The highest result is 239, so a shade can't become a grey or the key
    // colour.
    return static_cast<uint8_t>(16 + RampLength * std::clamp(ramp, 0, RampCount - 1) +
                                std::clamp(shade, 0, RampLength - 1));
}

using Palette = std::array<Colour, 256>;

// The hues give each ramp's full colour, reached at 70 % of its length. The four parts set all 256
// cells: 16 plain, 224 ramp, 15 grey and the key.
Palette ThemedPalette(const std::array<Colour, RampCount>& hues) {
    Palette palette{};
    const std::array<Colour, 16> plain = {{{0, 0, 0},
                                           {255, 255, 255},
                                           {192, 192, 192},
                                           {72, 72, 72},
                                           {220, 40, 40},
                                           {60, 180, 60},
                                           {50, 80, 220},
                                           {250, 220, 50},
                                           {130, 80, 40},
                                           {245, 140, 30},
                                           {20, 100, 40},
                                           {120, 190, 240},
                                           {130, 60, 170},
                                           {240, 150, 190},
                                           {250, 240, 200},
                                           {20, 30, 90}}};
    std::copy(plain.begin(), plain.end(), palette.begin());
    for (int ramp = 0; ramp < RampCount; ++ramp) {
        for (int shade = 0; shade < RampLength; ++shade) {
            // Up to 70 % of the ramp the hue brightens from near black; above that it
            // pales towards white.
            const double t = shade / double(RampLength - 1);
            auto mix = [&](int hue) {
                // For a hue of 200 the ramp starts at 200 * 0.15 = 30, reaches 200 at t = 0.7 and
                // ends at 200 + 55 * 0.6 = 233. Both formulas give the hue itself at 0.7, so there
                // is no jump.
                double value =
                    t < 0.7 ? hue * (0.15 + 0.85 * t / 0.7) : hue + (255 - hue) * (t - 0.7) / 0.3 * 0.6;
                return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0)));
            };
            const Colour& hue = hues[static_cast<size_t>(ramp)];
            palette[Shade(ramp, shade)] = {mix(hue.red), mix(hue.green), mix(hue.blue)};
        }
    }
    for (int grey = 0; grey < 15; ++grey) {
        // Levels run from 16 to 240 in steps of 16; black and white are already among the plain
        // colours.
        const int level = 16 + grey * 16;
        palette[static_cast<size_t>(FirstGrey + grey)] = {level, level, level};
    }
    palette[Key] = {255, 0, 255};
    return palette;
}

// Ramps: 0 red, 1 orange, 2 yellow, 3 brown, 4 skin, 5 pink, 6 gold.
Palette WarmPalette() {
    return ThemedPalette({{{200, 30, 20},
                           {240, 130, 20},
                           {250, 220, 60},
                           {140, 80, 40},
                           {230, 170, 130},
                           {230, 90, 140},
                           {210, 170, 40}}});
}

// Ramps: 0 blue, 1 cyan, 2 teal, 3 green, 4 violet, 5 navy, 6 ice.
Palette CoolPalette() {
    // The pictures choose ramps by number, so the order matters: ramp 3 is brown in the warm
    // palette but green here, which Grass relies on.
    return ThemedPalette({{{40, 80, 220},
                           {40, 200, 230},
                           {20, 150, 130},
                           {50, 170, 60},
                           {130, 70, 200},
                           {20, 30, 110},
                           {170, 210, 240}}});
}

// Index c is the grey level c, with the key colour at 255.
Palette GreyPalette() {
    // There are no ramps here, so Shade(0, 10) is index 26 and shows as grey level 26. Pictures
    // meant for this palette can use plain indices as brightness.
    Palette palette{};
    for (int c = 0; c < 255; ++c)
        palette[static_cast<size_t>(c)] = {c, c, c};
    palette[Key] = {255, 0, 255};
    return palette;
}

// A "CPal" chunk: tag, size, 14 header bytes, 256 colour records. Each record holds
// the colour number, then red, green and blue as 16-bit intensities (8-bit value in the
// high byte, repeated in the low byte).
std::string PaletteChunk(const Palette& palette) {
    std::string header = "sample palette";
    // The size counts the bytes after itself: 14 + 256 * 8 = 2062, for a chunk of 2070 bytes. The
    // header text must stay 14 characters long.
    std::string chunk = "CPal" + LongToBytes(static_cast<int64_t>(header.size() + 256 * 8)) + header;
    for (int c = 0; c < 256; ++c) {
        const Colour& colour = palette[static_cast<size_t>(c)];
        chunk += TwoBytes(c);
        // Multiplying by 257 repeats the byte: 200 * 257 = 51400 = 0xC8C8, and 255 gives the full
        // 0xFFFF.
        for (int value : {colour.red, colour.green, colour.blue})
            chunk += TwoBytes(value * 257);
    }
    return chunk;
}

// ---- pictures --------------------------------------------------------------------

class Picture {
public:
    Picture(int width, int height, uint8_t background)
        : width_(width), height_(height), cells_(static_cast<size_t>(width * height), background) {}

    int width() const { return width_; }
    int height() const { return height_; }

    // 0-based; points outside the picture are dropped, so shapes may overhang.
    void set(int x, int y, int index) {
        // Without the test on x, a point past the right edge would land in the next row. The index
        // keeps its low 8 bits.
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            cells_[static_cast<size_t>(y * width_ + x)] = static_cast<uint8_t>(index);
    }
    uint8_t at(int x, int y) const { return cells_[static_cast<size_t>(y * width_ + x)]; }

    void fillRect(int left, int top, int width, int height, int index) {
        // Goes through set, so the rectangle is clipped at the edges; a width or height of zero or
        // less draws nothing.
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                set(x, y, index);
    }
    void frame(int left, int top, int width, int height, int index) {
        // The sides overlap at the corners, and a frame of height 1 becomes a single line, which
        // NestedFrames uses for its innermost one.
        fillRect(left, top, width, 1, index);
        fillRect(left, top + height - 1, width, 1, index);
        fillRect(left, top, 1, height, index);
        fillRect(left + width - 1, top, 1, height, index);
    }
    // Paints every cell for which shade(x, y) gives an index (negative: leave it).
    void paint(const std::function<int(int x, int y)>& shade) {
        // Cells are visited row by row from left to right. Shades that draw from a Noise depend on
        // this order: swapping the loops would change their pictures.
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const int index = shade(x, y);
                if (index >= 0)
                    set(x, y, index);
            }
    }
    std::span<const uint8_t> row(int y) const {
        // A view into cells_, valid only while the picture exists; y must be in range, as it isn't
        // checked.
        return {cells_.data() + static_cast<size_t>(y * width_), static_cast<size_t>(width_)};
    }

private:
    int width_;
    int height_;
    // Row by row without padding: the cell at (x, y) is y * width_ + x.
    std::vector<uint8_t> cells_;
};

// A small xorshift generator: the same numbers on every machine.
class Noise {
public:
    // Setting the lowest bit keeps the state from being 0, from which the shifts would yield 0 for
    // ever. An even seed thus gives the same numbers as the odd one above it.
    explicit Noise(uint32_t seed) : state_(seed | 1u) {}
    uint32_t next() {
        // The 32-bit unsigned state drops the bits shifted out. Another shift or order would
        // change every picture that uses noise.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Gives 0 to bound - 1; the bound must be above 0, or the modulo divides by zero.
    int below(int bound) { return static_cast<int>(next() % static_cast<uint32_t>(bound)); }

private:
    uint32_t state_;
};

int RoundToInt(double value) {
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3, where a plain cast would cut
    // towards zero.
    return static_cast<int>(std::lround(value));
}

// 5 x 7 capitals and digits, one 5-bit mask per row, leftmost pixel in bit 4.
const std::array<uint8_t, 7>& Glyph(char letter) {
    // The tables are static, so the returned reference stays valid after the call. Their order is
    // fixed by the lookups below, which subtract 'A' or '0'.
    static const std::array<std::array<uint8_t, 7>, 26> letters = {{
        {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},
        {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C},
        {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},
        {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},
        {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},
        {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},
        {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},
        {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},
        {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}, {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},
        {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}, {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},
        {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},
        {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}, {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},
        {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},
    }};
    static const std::array<std::array<uint8_t, 7>, 10> digits = {{
        {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
        {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
        {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
        {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
        {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
        {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
        {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
        {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
        {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
        {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    }};
    static const std::array<uint8_t, 7> blank = {};
    static const std::array<uint8_t, 7> dot = {0, 0, 0, 0, 0, 0x0C, 0x0C};
    static const std::array<uint8_t, 7> dash = {0, 0, 0, 0x1F, 0, 0, 0};
    if (letter >= 'A' && letter <= 'Z')
        return letters[static_cast<size_t>(letter - 'A')];
    if (letter >= '0' && letter <= '9')
        return digits[static_cast<size_t>(letter - '0')];
    if (letter == '.')
        return dot;
    if (letter == '-')
        return dash;
    // Everything else, such as a space or a small letter, lights no pixel but still takes up its
    // cell in Lettering.
    return blank;
}

// Letters 6 x 8 cells apart at the given scale; colourAt picks each pixel's index.
void Lettering(Picture& picture, int left, int top, const std::string& text, int scale,
               const std::function<int(int x, int y)>& colourAt) {
    // A letter is 5 columns plus a gap of 1, so n letters take (6n - 1) * scale pixels: the 10
    // characters of "SAMPLE ART" at scale 4 are 236 wide and, from column 14, end before 250.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto& glyph = Glyph(text[i]);
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column) {
                // Column 0 tests bit 4 and column 4 tests bit 0. Unlit pixels are skipped, so the
                // background shows through.
                if (!(glyph[static_cast<size_t>(row)] & (0x10 >> column)))
                    continue;
                const int x0 = left + (static_cast<int>(i) * 6 + column) * scale;
                const int y0 = top + row * scale;
                // Each lit pixel becomes a block of scale x scale. colourAt gets picture
                // coordinates, not glyph ones, so a gradient runs evenly through the whole text.
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        picture.set(x0 + dx, y0 + dy, colourAt(x0 + dx, y0 + dy));
            }
    }
}

void Lettering(Picture& picture, int left, int top, const std::string& text, int scale, int index) {
    Lettering(picture, left, top, text, scale, [index](int, int) { return index; });
}

bool InsideCircle(int x, int y, double centreX, double centreY, double radius) {
    // Measures from the middle of the pixel, hence the 0.5, and compares squares to avoid a root.
    // With centre 4, 4 and radius 2.2, pixel 2, 2 has 2.25 + 2.25 = 4.5 <= 4.84 and is inside.
    const double dx = x + 0.5 - centreX;
    const double dy = y + 0.5 - centreY;
    return dx * dx + dy * dy <= radius * radius;
}

// name4 and palette4 must be exactly four characters: ImageChunk writes them without padding or a
// length, so any other size would shift the fields after them.
struct SampleImage {
    std::string name4;
    std::string palette4;
    std::array<uint8_t, 4> flags;
    Picture picture;
};

constexpr std::array<uint8_t, 4> TileFlags = {0, 0, 0, 0};
// SampleImages gives these to the pictures drawn on a Key background.
constexpr std::array<uint8_t, 4> SpriteFlags = {1, 0, 0, 0};
constexpr std::array<uint8_t, 4> LetteringFlags = {0, 1, 0, 0};

Picture SunsetSplash() {
    Picture p(256, 192, Black);
    // Sky from gold at the top through orange to deep red at the horizon.
    p.paint([](int, int y) {
        if (y >= 130)
            return -1;
        // Splits the 130 sky rows into three bands: row 43 gives 129 / 130 = 0 and row 44 gives
        // 132 / 130 = 1. Within a band the shade falls from 28 to 9.
        const int band = y * 3 / 130;
        const int shade = 28 - (y * 3 % 130) * 20 / 130;
        // Cast to int because all returns of a lambda must have one type, and -1 is an int while
        // Shade gives a uint8_t.
        return static_cast<int>(Shade(band == 0 ? 2 : band == 1 ? 1 : 0, shade));
    });
    // The sun, cut off at the horizon; y % 3 varies its shade from row to row.
    p.paint(
        [](int x, int y) { return InsideCircle(x, y, 180, 118, 34) && y < 130 ? Shade(2, 31 - y % 3) : -1; });
    // Two ranges of hills, drawn back to front.
    p.paint([](int x, int y) {
        // The ridge stays between 104 and 136. Everything below it is filled down to the bottom,
        // and the nearer hills then paint over the lower part.
        const double ridge = 120 + 10 * std::sin(x / 23.0) + 6 * std::sin(x / 7.0 + 1.0);
        return y >= RoundToInt(ridge) ? Shade(3, 8 + (y - RoundToInt(ridge)) / 8) : -1;
    });
    p.paint([](int x, int y) {
        const double ridge = 150 + 12 * std::sin(x / 31.0 + 2.0) + 4 * std::sin(x / 5.0);
        return y >= RoundToInt(ridge) ? Shade(3, 3 + (y - RoundToInt(ridge)) / 10) : -1;
    });
    // The dark copy, 2 pixels right and down, must come first: the cream one then covers it and
    // leaves a shadow.
    Lettering(p, 14, 22, "SAMPLE ART", 4, DarkGrey);
    Lettering(p, 12, 20, "SAMPLE ART", 4, Cream);
    Lettering(p, 14, 60, "DAT 4.1", 2, Brown);
    return p;
}

Picture Checkerboard() {
    Picture p(16, 16, Black);
    p.paint([](int x, int y) { return ((x / 4) + (y / 4)) % 2 ? Shade(1, 20) : Shade(3, 10); });
    return p;
}

Picture Bricks() {
    Picture p(32, 32, LightGrey);
    p.paint([](int x, int y) {
        const int course = y / 8;
        // Every other course is shifted by half a brick of 16. Two bricks across and four courses
        // down fill the 32 x 32 tile exactly, so copies laid side by side join up.
        const int offset = course % 2 ? 8 : 0;
        // Mortar is the last row of a course and the last column of a brick: columns 15 and 31 in
        // course 0, 7 and 23 in course 1.
        if (y % 8 == 7 || (x + offset) % 16 == 15)
            return int{LightGrey};
        return static_cast<int>(Shade(0, 10 + (x * 7 + y * 13 + course * 5) % 5));
    });
    return p;
}

Picture WoodGrain() {
    Picture p(32, 32, Black);
    p.paint([](int x, int y) {
        // Rings around x = 4, y = 80, a point below the picture. Since y counts only a quarter,
        // they are stretched to four times their width.
        const double rings = std::sqrt((x - 4.0) * (x - 4.0) + (y * 0.25 - 20.0) * (y * 0.25 - 20.0));
        return static_cast<int>(Shade(3, 12 + RoundToInt(6 * std::sin(rings * 1.7))));
    });
    return p;
}

Picture Water() {
    Picture p(32, 32, Black);
    p.paint([](int x, int y) {
        const double wave = std::sin(x / 5.0 + y / 3.0) + std::sin(x / 3.0 - y / 7.0);
        // The wave lies between -2 and 2, so the shade is 6 to 22; crests above 1.2 switch to the
        // palest ramp of the cool palette.
        return static_cast<int>(Shade(wave > 1.2 ? 6 : 0, 14 + RoundToInt(wave * 4)));
    });
    return p;
}

Picture DiagonalStripes() {
    Picture p(16, 16, Black);
    // Plain indices rather than shades, since this picture is given the grey palette, where they
    // are the levels themselves.
    p.paint([](int x, int y) { return (x + y) % 8 < 4 ? 220 : 60; });
    return p;
}

Picture Dots() {
    Picture p(24, 24, Shade(5, 4));
    // The remainders repeat one circle in every 8 x 8 cell, three cells each way.
    p.paint([](int x, int y) { return InsideCircle(x % 8, y % 8, 4, 4, 2.2) ? Shade(1, 24) : -1; });
    return p;
}

Picture Grass() {
    Picture p(32, 32, Black);
    Noise noise(7);
    p.paint([&](int, int) { return Shade(3, 10 + noise.below(8)); });
    for (int blade = 0; blade < 40; ++blade) {
        // Drawn in separate statements, so the order in which the generator is asked is fixed.
        const int x = noise.below(32);
        const int y = noise.below(32);
        const int height = 2 + noise.below(4);
        // Blades grow upwards from y and get lighter towards the tip; any part above the top edge
        // is dropped by set.
        for (int i = 0; i < height; ++i)
            p.set(x, y - i, Shade(3, 24 + i));
    }
    return p;
}

Picture Cobblestones() {
    Picture p(64, 32, 30);
    Noise noise(99);
    std::vector<std::pair<int, int>> centres;
    for (int i = 0; i < 18; ++i)
        centres.emplace_back(noise.below(64), noise.below(32));
    p.paint([&](int x, int y) {
        // Distance to the nearest and second nearest stone centre: the edge is where they meet.
        int nearest = 1 << 20, second = 1 << 20, which = 0;
        for (size_t i = 0; i < centres.size(); ++i) {
            // Distances wrap round the edges, so that stones continue in the neighbouring tile:
            // from x = 2 to a centre at 60 it is min(58, 64 - 58) = 6.
            const int dx = std::min(std::abs(x - centres[i].first), 64 - std::abs(x - centres[i].first));
            const int dy = std::min(std::abs(y - centres[i].second), 32 - std::abs(y - centres[i].second));
            const int distance = dx * dx + dy * dy;
            if (distance < nearest) {
                // The old nearest must move to second before it is overwritten, or both would hold
                // the same distance and the whole tile would become joint.
                second = nearest;
                nearest = distance;
                which = static_cast<int>(i);
            } else if (distance < second) {
                second = distance;
            }
        }
        // The roots turn squares into pixels: a joint appears where the two distances differ by
        // less than 1.5.
        if (std::sqrt(double(second)) - std::sqrt(double(nearest)) < 1.5)
            return 30;
        // Each stone gets its own base of 110 to 199 and darkens by up to 40 away from its centre,
        // so the result stays within 70 to 199.
        return 110 + (which * 37) % 90 - std::min(nearest, 40);
    });
    return p;
}

Picture Flat() {
    return Picture(8, 8, Shade(1, 18));
}

Picture FineChecker() {
    Picture p(8, 8, Black);
    // No two neighbours in a row are equal, so there are no runs at all, unlike Flat, where a row
    // is one run.
    p.paint([](int x, int y) { return (x + y) % 2 ? int{White} : int{Navy}; });
    return p;
}

Picture Ball() {
    Picture p(48, 48, Key);
    p.paint([](int x, int y) {
        if (!InsideCircle(x, y, 24, 24, 21))
            return -1;
        // Light falls from the upper left: the shade is 30 at 16, 15 and drops by 0.8 per pixel,
        // to about 4 at the far edge.
        const double light = std::sqrt((x - 16.0) * (x - 16.0) + (y - 15.0) * (y - 15.0));
        return static_cast<int>(Shade(0, 30 - RoundToInt(light * 0.8)));
    });
    p.paint([](int x, int y) { return InsideCircle(x, y, 16, 15, 3) ? int{White} : -1; });
    return p;
}

Picture Gem() {
    Picture p(32, 32, Key);
    p.paint([](int x, int y) {
        // Adding the two distances gives a diamond instead of a circle. The side picks the ramp,
        // and the upper left quarter is 8 shades lighter.
        const int distance = std::abs(x - 16) + std::abs(y - 16);
        if (distance > 14)
            return -1;
        const bool upperLeft = x < 16 && y < 16;
        return static_cast<int>(Shade(x < 16 ? 1 : 0, (upperLeft ? 26 : 18) - distance / 2));
    });
    return p;
}

Picture Figure() {
    Picture p(24, 32, Key);
    p.paint([](int x, int y) { return InsideCircle(x, y, 12, 6, 5) ? Shade(4, 20) : -1; }); // head
    p.fillRect(9, 5, 2, 2, Black);                                                          // eyes
    p.fillRect(14, 5, 2, 2, Black);
    p.fillRect(7, 12, 10, 10, Blue);       // body
    p.fillRect(3, 12, 4, 8, Shade(4, 20)); // arms
    p.fillRect(17, 12, 4, 8, Shade(4, 20));
    p.fillRect(8, 22, 3, 9, Brown); // legs
    p.fillRect(13, 22, 3, 9, Brown);
    return p;
}

Picture Tree() {
    Picture p(40, 48, Key);
    p.fillRect(17, 34, 6, 14, Brown);
    p.paint([](int x, int y) {
        // A triangle with its apex at y = -2, tested by multiplication to avoid rounding: at y =
        // 16 the limit is 18 * 20 / 36 = 10 columns either side of 20. It overlaps the top of the
        // trunk drawn before it.
        if (y > 36 || std::abs(x - 20) * 36 > (y + 2) * 20)
            return -1;
        return (x + y * 3) % 7 == 0 ? int{Green} : int{DarkGreen};
    });
    return p;
}

Picture Star() {
    Picture p(32, 32, Key);
    const double pi = 3.14159265358979;
    p.paint([&](int x, int y) {
        const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
        const double angle = std::atan2(dy, dx) + pi / 2;
        // The angle passes through five cycles per turn. Adding 10 keeps it positive, because fmod
        // of a negative number is negative. A fraction of 0.5 gives radius 15, a point; a fraction
        // near 0 gives 6, a notch.
        const double spike = std::fabs(std::fmod(angle * 5 / (2 * pi) + 10.0, 1.0) - 0.5) * 2; // 0 at a point
        const double radius = 6 + 9 * (1 - spike);
        return std::sqrt(dx * dx + dy * dy) <= radius ? int{Yellow} : -1;
    });
    return p;
}

Picture Heart() {
    Picture p(32, 28, Key);
    p.paint([](int x, int y) {
        // Scales the picture so that 13 pixels are 1, around its middle. v is turned over because
        // rows count downwards, and the heart would otherwise stand on its head.
        const double u = (x + 0.5 - 16) / 13.0, v = (14 - (y + 0.5)) / 13.0;
        const double shape = std::pow(u * u + v * v - 1, 3) - u * u * v * v * v;
        return shape <= 0 ? static_cast<int>(Shade(5, 26 - y / 3)) : -1;
    });
    return p;
}

Picture Arrow() {
    Picture p(32, 16, Key);
    p.fillRect(2, 6, 18, 4, 80);
    // The head: a triangle from its base at column 18 to its tip at column 30.
    p.paint([](int x, int y) {
        // Half the height shrinks from 7 at column 18 towards 0 at column 30. At column 24 it is
        // 3.5, which covers rows 4 to 11.
        return x >= 18 && x <= 30 && std::fabs(y + 0.5 - 8) * 12 <= (30 - x) * 7 ? 200 : -1;
    });
    return p;
}

Picture Ring() {
    Picture p(40, 40, Key);
    p.paint([](int x, int y) {
        // The hole keeps the key colour too, so rows through the middle have three key stretches
        // with ring pixels between them.
        return InsideCircle(x, y, 20, 20, 18) && !InsideCircle(x, y, 20, 20, 11) ? Shade(6, 10 + (x + y) / 4)
                                                                                 : -1;
    });
    return p;
}

Picture HorizontalGradient() {
    Picture p(128, 16, Black);
    // 128 columns over 32 shades give runs of 4 equal pixels; in VerticalGradient a whole row is
    // one run instead.
    p.paint([](int x, int y) { return y < 8 ? Shade(1, x / 4) : Shade(6, x / 4); });
    return p;
}

Picture VerticalGradient() {
    Picture p(16, 128, Black);
    p.paint([](int, int y) { return Shade(0, y / 4); });
    return p;
}

Picture RadialGradient() {
    Picture p(96, 96, Black);
    p.paint([](int x, int y) {
        const double distance = std::sqrt((x - 47.5) * (x - 47.5) + (y - 47.5) * (y - 47.5));
        // Starts from 254 so that no pixel becomes the key index 255; the corners, about 67 away,
        // come out at 5.
        return std::max(0, 254 - RoundToInt(distance * 3.7));
    });
    return p;
}

Picture DitheredRamp() {
    Picture p(200, 60, Black);
    // Ordered dithering between neighbouring shades of the blue ramp.
    const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    p.paint([&](int x, int y) {
        // Level runs from 0 to just under 31 along the diagonal, so base + 1 still fits the ramp.
        const double level = (x + y * 0.8) / (200 + 60 * 0.8) * 31;
        const int base = static_cast<int>(level);
        // The fraction decides how many of the 16 cells go up: at level 10.5 it is 8, which
        // exceeds the thresholds 0 to 7, so half the pixels take shade 11.
        const bool up = (level - base) * 16 > bayer[y % 4][x % 4];
        return static_cast<int>(Shade(0, base + (up ? 1 : 0)));
    });
    return p;
}

Picture EveryIndex() {
    Picture p(256, 8, Black);
    // Each column is its own index, so a row holds all 256 once, the key colour included.
    p.paint([](int x, int) { return x; });
    return p;
}

Picture FontSheet() {
    Picture p(160, 10, Cream);
    Lettering(p, 2, 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, Shade(0, 6));
    return p;
}

Picture Digits() {
    Picture p(64, 10, Navy);
    Lettering(p, 2, 1, "0123456789", 1, Shade(6, 28));
    return p;
}

Picture Title() {
    Picture p(192, 40, Black);
    p.paint([](int, int y) { return Shade(3, 4 + y / 4); });
    Lettering(p, 9, 6, "SAMPLE ART", 3, Black);
    // The 21 rows of text start at y = 4, so the shade falls from 31 at the top to 21 at the
    // bottom.
    Lettering(p, 7, 4, "SAMPLE ART", 3, [](int, int y) { return Shade(2, 31 - (y - 4) / 2); });
    return p;
}

Picture Label() {
    Picture p(112, 24, Shade(5, 8));
    p.frame(0, 0, 112, 24, Shade(6, 26));
    p.frame(2, 2, 108, 20, Shade(6, 14));
    Lettering(p, 9, 5, "TILES-01", 2, White);
    return p;
}

Picture GreyNoise() {
    Picture p(64, 64, Black);
    Noise noise(1234);
    // The bound of 255 leaves out the key index; FullNoise uses 256 and includes it.
    p.paint([&](int, int) { return noise.below(255); });
    return p;
}

Picture FullNoise() {
    Picture p(64, 64, Black);
    Noise noise(4321);
    p.paint([&](int, int) { return noise.below(256); });
    return p;
}

Picture NightSky() {
    Picture p(128, 64, Shade(5, 2));
    Noise noise(2024);
    // Every ninth star is white, 10 of the 90; the others take a shade from 20 to 31.
    for (int star = 0; star < 90; ++star)
        p.set(noise.below(128), noise.below(64),
              star % 9 == 0 ? int{White} : int{Shade(6, 20 + noise.below(12))});
    return p;
}

// Rows that need the longest codes, or just fit them: a 256-pixel run, a run of 256 key
// pixels, a stretch of 256 single pixels, key runs between ordinary ones, runs of 128
// and 129, a stretch of 126 single pixels and one of 127, a 255-pixel key run.
Picture LongRows() {
    Picture p(256, 8, Black);
    p.fillRect(0, 0, 256, 1, Shade(1, 16));
    p.fillRect(0, 1, 256, 1, Key);
    for (int x = 0; x < 256; ++x)
        p.set(x, 2, x % 2 ? Shade(2, 10) : Shade(2, 20));
    // Stretches of 40 alternate, starting with ordinary pixels and ending with 16 of them from
    // column 240.
    for (int x = 0; x < 256; ++x)
        p.set(x, 3, (x / 40) % 2 ? Key : Shade(0, 8 + x % 3));
    p.fillRect(0, 4, 128, 1, Shade(6, 12));
    p.fillRect(128, 4, 128, 1, Shade(6, 24));
    p.fillRect(0, 5, 129, 1, Shade(4, 12));
    p.fillRect(129, 5, 127, 1, Shade(4, 24));
    // Three black pixels at 126 to 128 divide the row: 126 single pixels before them and 127
    // after, up to column 255.
    for (int x = 0; x < 256; ++x)
        p.set(x, 6, x >= 126 && x <= 128 ? int{Black} : x % 2 ? Shade(5, 10) : Shade(5, 20));
    // The last pixel keeps the black background, so the key run ends one short of the row.
    p.fillRect(0, 7, 255, 1, Key);
    return p;
}

Picture NestedFrames() {
    Picture p(33, 17, Black);
    // Each frame is 2 smaller both ways. The ninth is 17 x 1 with index 240, so the middle closes
    // exactly and all indices fit a byte.
    for (int i = 0; i < 9; ++i)
        p.frame(i, i, 33 - 2 * i, 17 - 2 * i, 40 + i * 25);
    return p;
}

Picture Plasma() {
    Picture p(80, 60, Black);
    p.paint([](int x, int y) {
        const double value = std::sin(x / 9.0) + std::sin(y / 7.0) + std::sin((x + y) / 11.0) +
                             std::sin(std::sqrt(double(x * x + y * y)) / 8.0);
        // The four sines add up to between -4 and 4, which picks one of three ramps and a shade
        // from 2 to 30.
        const int ramp = value > 1 ? 1 : value > -1 ? 4 : 5;
        return static_cast<int>(Shade(ramp, 16 + RoundToInt(value * 3.5)));
    });
    return p;
}

Picture Totem() {
    Picture p(12, 180, Black);
    p.paint([](int x, int y) {
        const int band = y / 20;
        if (x == 0 || x == 11)
            return int{DarkGrey};
        // 180 rows make 9 bands for 7 ramps, so the last two repeat ramps 0 and 1.
        return static_cast<int>(Shade(band % RampCount, 12 + (y % 20) / 2 + (x < 6 ? 0 : 4)));
    });
    return p;
}

std::vector<SampleImage> SampleImages() {
    std::vector<SampleImage> images;
    auto add = [&](const std::string& palette4, std::array<uint8_t, 4> flags, Picture picture) {
        char name[8];
        // The name comes from the position in the list: inserting a picture renames all those
        // after it. Up to 999 it has the four characters that ImageChunk needs.
        std::snprintf(name, sizeof name, "u%03d", static_cast<int>(images.size()));
        images.push_back({name, palette4, flags, std::move(picture)});
    };
    add("warm", TileFlags, SunsetSplash());
    add("warm", TileFlags, Checkerboard());
    add("warm", TileFlags, Bricks());
    add("warm", TileFlags, WoodGrain());
    add("cool", TileFlags, Water());
    add("grey", TileFlags, DiagonalStripes());
    add("cool", TileFlags, Dots());
    add("cool", TileFlags, Grass());
    add("grey", TileFlags, Cobblestones());
    add("warm", TileFlags, Flat());
    add("cool", TileFlags, FineChecker());
    add("warm", SpriteFlags, Ball());
    add("cool", SpriteFlags, Gem());
    add("warm", SpriteFlags, Figure());
    add("cool", SpriteFlags, Tree());
    add("warm", SpriteFlags, Star());
    add("warm", SpriteFlags, Heart());
    add("grey", SpriteFlags, Arrow());
    add("cool", SpriteFlags, Ring());
    add("warm", TileFlags, HorizontalGradient());
    add("cool", TileFlags, VerticalGradient());
    add("grey", TileFlags, RadialGradient());
    add("cool", TileFlags, DitheredRamp());
    add("grey", TileFlags, EveryIndex());
    add("warm", LetteringFlags, FontSheet());
    add("cool", LetteringFlags, Digits());
    add("warm", LetteringFlags, Title());
    add("cool", LetteringFlags, Label());
    add("grey", TileFlags, GreyNoise());
    add("warm", TileFlags, FullNoise());
    add("cool", TileFlags, NightSky());
    add("warm", TileFlags, LongRows());
    add("grey", TileFlags, NestedFrames());
    add("cool", TileFlags, Plasma());
    add("warm", TileFlags, Totem());
    return images;
}

// An "RLEi" chunk: tag, size (the bytes after the size field), name, palette, flags,
// width, height, extra, then one row record per row.
std::string ImageChunk(const SampleImage& image) {
    const Picture& picture = image.picture;
    // The fixed fields take 4 + 4 + 4 + 2 + 2 + 2 = 18 bytes, 26 with the tag and size, and must
    // keep this order.
    std::string fields = image.name4 + image.palette4;
    for (uint8_t flag : image.flags)
        fields += static_cast<char>(flag);
    fields += TwoBytes(picture.width()) + TwoBytes(picture.height()) + TwoBytes(0);
    // Records differ in length and follow each other without a table, so they must be written from
    // the top row down.
    for (int y = 0; y < picture.height(); ++y)
        fields += dat::EncodeRow(picture.row(y));
    return "RLEi" + LongToBytes(static_cast<int64_t>(fields.size())) + fields;
}

// Entries the editor lists and carries along without reading them.
std::string TextChunk() {
    // The picture range is written out by hand and has to follow the list in SampleImages.
    const std::string text = "Sample archive: three palettes (warm, cool, grey) and pictures u000 to u034.\n";
    return "TEXT" + LongToBytes(static_cast<int64_t>(text.size())) + text;
}

std::string SoundChunk(int tone) {
    std::string samples;
    // The 400 samples hold exactly tone full waves, as unsigned bytes between 28 and 228 around a
    // middle of 128.
    for (int i = 0; i < 400; ++i)
        samples += static_cast<char>(128 + RoundToInt(100 * std::sin(i * tone * 2 * 3.14159265358979 / 400)));
    return "WAVE" + LongToBytes(static_cast<int64_t>(samples.size())) + samples;
}

// Chunks are appended and never moved, so an offset noted in add stays right until finish writes
// it into the index.
class ArchiveWriter {
public:
    ArchiveWriter() {
        const std::string version = "4.10";
        // These 12 bytes come first and get no index entry, so the first added chunk starts at
        // offset 12.
        bytes_ = "Vers" + LongToBytes(static_cast<int64_t>(version.size())) + version;
    }
    void add(const std::string& name8, const std::string& chunk) {
        // Must be noted before the chunk is appended, while the size is still its start. name8 has
        // to be exactly 8 characters, as index entries are a fixed 16 bytes.
        entries_.push_back({name8, bytes_.size(), chunk.size()});
        bytes_ += chunk;
    }
    // The index goes last: an archive that begins with "Vers" is searched from its end.
    std::string finish() const {
        std::string index = TwoBytes(static_cast<int>(entries_.size()));
        for (const auto& entry : entries_)
            index += entry.name + LongToBytes(static_cast<int64_t>(entry.offset)) +
                     LongToBytes(static_cast<int64_t>(entry.length));
        // Unlike the other chunks, this size includes the tag and the size field, hence the 8.
        // With 41 entries it is 8 + 2 + 41 * 16 = 666.
        return bytes_ + "Indx" + LongToBytes(static_cast<int64_t>(8 + index.size())) + index;
    }

private:
    struct Entry {
        std::string name;
        size_t offset;
        // Covers the whole chunk with its tag and size field, not only the bytes that the size
        // field counts.
        size_t length;
    };
    std::string bytes_;
    std::vector<Entry> entries_;
};

} // namespace

// Returns 2 for wrong arguments and 1 if writing fails. The archive is built completely in memory
// before a file is opened.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sample-archive OUT\n");
        return 2;
    }
    ArchiveWriter archive;
    // The first four characters are what SampleImages gives as palette4; nothing here checks that
    // they match, so they must be changed together.
    archive.add("warmCPal", PaletteChunk(WarmPalette()));
    archive.add("coolCPal", PaletteChunk(CoolPalette()));
    archive.add("greyCPal", PaletteChunk(GreyPalette()));
    const auto images = SampleImages();
    for (size_t i = 0; i < images.size(); ++i) {
        archive.add(images[i].name4 + "RLEi", ImageChunk(images[i]));
        // The text and sounds go in between pictures, so the images are not one unbroken block in
        // the index.
        if (i == 10)
            archive.add("txt0TEXT", TextChunk());
        if (i == 20)
            archive.add("snd0WAVE", SoundChunk(3));
        if (i == 30)
            archive.add("snd1WAVE", SoundChunk(7));
    }
    const std::string bytes = archive.finish();

    // Written beside the target and renamed over it, so a failed run leaves no half file.
    const std::filesystem::path target = argv[1];
    std::filesystem::path scratch = target;
    // Appends to the full name, OUT.part, in the same folder: a rename can fail between file
    // systems.
    scratch += ".part";
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings out errors still waiting in the buffer, and an earlier failed write is
        // reported here too. The block then closes the stream before the rename.
        if (!out.flush()) {
            std::fprintf(stderr, "make-sample-archive: cannot write %s\n", scratch.c_str());
            return 1;
        }
    }
    std::error_code error;
    // With an error code the rename reports failure instead of throwing, so it can be printed
    // below.
    std::filesystem::rename(scratch, target, error);
    if (error) {
        std::fprintf(stderr, "make-sample-archive: cannot write %s: %s\n", target.c_str(),
                     error.message().c_str());
        return 1;
    }
    std::printf("make-sample-archive: %s, %zu bytes, %zu pictures\n", target.c_str(), bytes.size(),
                images.size());
    return 0;
}
