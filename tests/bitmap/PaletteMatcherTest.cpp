#include "bitmap/PaletteMatcher.h"

#include <gtest/gtest.h>

#include <random>

namespace dat {
namespace {

Palette ExamplePalette() {
    Palette palette;
    palette.fill(Rgb{255, 255, 255});
    palette[0] = {0, 0, 0};
    palette[1] = {10, 10, 10};
    palette[2] = {0, 20, 20};
    return palette;
}

TEST(MatchPaletteIndex, WalksComponentByComponent) {
    PaletteMatcher matcher(ExamplePalette());
    struct Case {
        Rgb colour;
        uint8_t index;
        const char* why;
    };
    const Case cases[] = {
        {{4, 12, 12}, 2, "index 1 is farther in red, though nearer in sum"},
        {{250, 250, 250}, 255, "of equal candidates the later wins"},
        {{255, 255, 255}, 3, "the first exact colour ends the walk"},
        {{0, 0, 0}, 0, "index 0 exact"},
        {{10, 10, 10}, 1, "exact"},
    };
    for (int pass = 0; pass < 2; ++pass) { // the second pass answers from memory
        for (const Case& c : cases) {
            EXPECT_EQ(matcher.MatchPaletteIndex(c.colour), c.index) << c.why;
            EXPECT_EQ(MatchPaletteIndexPlain(ExamplePalette(), c.colour[0], c.colour[1], c.colour[2]),
                      c.index)
                << c.why;
        }
    }
}

TEST(MatchPaletteIndex, ARepeatedColourGivesItsLowestIndex) {
    Palette palette;
    for (int i = 0; i < 256; ++i) {
        palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i / 2), 7};
    }
    palette[40] = palette[200] = palette[77] = {1, 2, 3};
    PaletteMatcher matcher(palette);
    EXPECT_EQ(matcher.MatchPaletteIndex(1, 2, 3), 40);
}

// Palettes of several kinds (random, few distinct values, clustered, a grey ramp) and
// colours near and far from them: the fast walk must give the plain walk's answer.
TEST(MatchPaletteIndex, FastWalkEqualsThePlainWalkOnRandomInput) {
    std::mt19937 random(20240611);
    auto byte = [&](int low, int high) {
        return static_cast<uint8_t>(std::uniform_int_distribution<int>(low, high)(random));
    };
    for (int trial = 0; trial < 40; ++trial) {
        Palette palette;
        const int kind = trial % 4;
        for (int i = 0; i < 256; ++i) {
            if (kind == 0) {
                palette[i] = {byte(0, 255), byte(0, 255), byte(0, 255)};
            } else if (kind == 1) {
                palette[i] = {static_cast<uint8_t>(byte(0, 3) * 85), static_cast<uint8_t>(byte(0, 3) * 85),
                              static_cast<uint8_t>(byte(0, 3) * 85)};
            } else if (kind == 2) {
                palette[i] = {byte(100, 140), byte(100, 140), byte(100, 140)};
            } else {
                palette[i] = {static_cast<uint8_t>(255 - i), static_cast<uint8_t>(255 - i),
                              static_cast<uint8_t>(i)};
            }
        }
        PaletteMatcher matcher(palette);
        std::vector<uint32_t> batch;
        std::vector<uint8_t> expectedBatch;
        for (int n = 0; n < 3000; ++n) {
            Rgb colour;
            if (n % 3 == 2) { // clustered, as neighbouring pixels of a photograph are
                const int base = 40 + (n / 300) * 17 % 160;
                colour = {static_cast<uint8_t>(base + byte(0, 30)),
                          static_cast<uint8_t>(base / 2 + byte(0, 30)),
                          static_cast<uint8_t>(200 - base / 2 + byte(0, 30))};
            } else if (n % 3 == 0) {
                const Rgb& near = palette[byte(0, 255)];
                for (int c = 0; c < 3; ++c) {
                    colour[c] = static_cast<uint8_t>(std::clamp(near[c] + byte(0, 8) - 4, 0, 255));
                }
            } else {
                colour = {byte(0, 255), byte(0, 255), byte(0, 255)};
            }
            const uint8_t expected = MatchPaletteIndexPlain(palette, colour[0], colour[1], colour[2]);
            ASSERT_EQ(matcher.WalkPalette(colour[0], colour[1], colour[2]), expected)
                << "trial " << trial << " colour " << int(colour[0]) << "," << int(colour[1]) << ","
                << int(colour[2]);
            ASSERT_EQ(matcher.MatchPaletteIndex(colour), expected);
            ASSERT_EQ(matcher.MatchPaletteIndex(colour), expected); // from memory
            batch.push_back(uint32_t{colour[0]} | uint32_t{colour[1]} << 8 | uint32_t{colour[2]} << 16);
            expectedBatch.push_back(expected);
        }
        // Side by side, with each kind of lanes (palette colours repeated included); the
        // clustered colours also on their own, where the walk skips the far colours.
        std::vector<uint32_t> clustered;
        std::vector<uint8_t> expectedClustered;
        for (size_t n = 2; n < batch.size(); n += 3) {
            clustered.push_back(batch[n]);
            expectedClustered.push_back(expectedBatch[n]);
        }
        batch.insert(batch.end(), clustered.begin(), clustered.end());
        expectedBatch.insert(expectedBatch.end(), expectedClustered.begin(), expectedClustered.end());
        for (auto lanes :
             {PaletteMatcher::Lanes::Avx2, PaletteMatcher::Lanes::Sse2, PaletteMatcher::Lanes::Plain}) {
            std::vector<uint8_t> found(batch.size());
            PaletteMatcher(palette, lanes).WalkPalette(batch, found.data());
            ASSERT_EQ(found, expectedBatch) << "trial " << trial << " lanes " << static_cast<int>(lanes);
        }
        // Whole stretches of pixels, stored blue first, with runs and repeats.
        std::vector<uint8_t> bgr;
        std::vector<uint8_t> expectedPixels;
        for (size_t n = 0; n < batch.size(); ++n) {
            const size_t pick = n % 5 == 4 ? n / 2 : n; // some colours again, later
            for (int repeat = 0; repeat < 1 + static_cast<int>(n % 3); ++repeat) {
                bgr.push_back(static_cast<uint8_t>(batch[pick] >> 16));
                bgr.push_back(static_cast<uint8_t>(batch[pick] >> 8));
                bgr.push_back(static_cast<uint8_t>(batch[pick]));
                expectedPixels.push_back(expectedBatch[pick]);
            }
        }
        std::vector<uint8_t> indexes(expectedPixels.size());
        PaletteMatcher(palette).MatchBgrPixels(bgr.data(), expectedPixels.size(), indexes.data());
        ASSERT_EQ(indexes, expectedPixels) << "trial " << trial;
    }
}

// Pictures matched row after row as the import does, against the plain walk: rows with
// runs, rows repeating the one before (wholly or in part), random colours, palette
// colours (duplicated in the palette, too) and colours near them; every width from 1
// to 100 and a wide one, for each way of comparing pixels (16, 8 or 1 at a time). A palette row in the middle
// switches between photograph-like rows and rows mostly answered from memory.
TEST(MatchPaletteIndex, RowsMatchThePlainWalk) {
    std::mt19937 random(4242);
    Palette palette;
    for (auto& colour : palette) {
        colour = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                  static_cast<uint8_t>(random())};
    }
    palette[200] = palette[17];
    palette[201] = palette[3];
    std::vector<size_t> widths;
    for (size_t width = 1; width <= 100; ++width) {
        widths.push_back(width);
    }
    widths.push_back(1500);
    for (auto lanes :
         {PaletteMatcher::Lanes::Avx2, PaletteMatcher::Lanes::Sse2, PaletteMatcher::Lanes::Plain}) {
        for (const size_t width : widths) {
            const size_t height = width == 1500 ? 40 : 12;
            PaletteMatcher matcher(palette, lanes);
            std::vector<uint8_t> bgr(width * 3 * height + 8);
            std::vector<Rgb> colours(width * height);
            for (size_t y = 0; y < height; ++y) {
                const unsigned kind = static_cast<unsigned>(random() % 5);
                for (size_t x = 0; x < width; ++x) {
                    Rgb& c = colours[y * width + x];
                    const unsigned roll = static_cast<unsigned>(random() % 100);
                    if (y > 0 && (kind == 0 || (kind == 1 && roll < 90))) {
                        c = colours[(y - 1) * width + x]; // the row above
                    } else if (x > 0 && roll < 50 && kind != 4) {
                        c = colours[y * width + x - 1]; // a run
                    } else if (kind == 2 || kind == 4) {
                        c = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                             static_cast<uint8_t>(random())};
                    } else {
                        c = palette[random() % 256];
                        if (roll % 3 == 0) {
                            c[random() % 3] = static_cast<uint8_t>(c[random() % 3] + random() % 5 - 2);
                        }
                    }
                    bgr[3 * (y * width + x)] = c[2];
                    bgr[3 * (y * width + x) + 1] = c[1];
                    bgr[3 * (y * width + x) + 2] = c[0];
                }
            }
            // Rows handed bottom row first, as bitmap files hold them.
            std::vector<uint8_t> indexes(width * height, 0xEE);
            matcher.MatchBgrPicture(bgr.data(), width, height, indexes.data());
            for (size_t i = 0; i < colours.size(); ++i) {
                const Rgb& c = colours[i];
                ASSERT_EQ(indexes[i], MatchPaletteIndexPlain(palette, c[0], c[1], c[2]))
                    << "width " << width << " pixel " << i << " lanes " << static_cast<int>(lanes);
            }
        }
    }
}

} // namespace
} // namespace dat
