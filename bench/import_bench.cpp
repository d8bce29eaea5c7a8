// "Replace Image with bmp" without the archive rewrite: reading a 2048 x 2048 24-bit
// bitmap, matching every pixel to a palette and encoding the rows. Two pictures:
//   PaletteEdits: an exported image (palette colours) with 3% of its pixels retouched
//                 to nearby colours;
//   Photographic: smooth gradients with grain, well over a million distinct colours.
// The bitmaps and the palette (palette.rgb, 768 bytes) are written to the folder named
// by DAT_IMPORT_BENCH_DIR (a fresh temporary folder when unset), so that
// bench/compare_import.py can time another program on the very same files; with
// DAT_IMPORT_BENCH_REUSE set, files already there are used as they are.
#include "bitmap/BitmapImport.h"
#include "bitmap/BitmapReader.h"
#include "bitmap/BitmapWriter.h"
#include "bitmap/PaletteMatcher.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <unordered_set>

namespace {

constexpr int Side = 2048;

dat::Palette BenchPalette() {
    std::mt19937 random(7);
    dat::Palette palette;
    for (auto& colour : palette) {
        colour = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                  static_cast<uint8_t>(random())};
    }
    return palette;
}

uint32_t Argb(int r, int g, int b) {
    auto clamp = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return 0xFF000000u | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

std::vector<uint32_t> PaletteEditsPicture(const dat::Palette& palette) {
    std::mt19937 random(11);
    std::vector<uint32_t> pixels(static_cast<size_t>(Side) * Side);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            // Tiles of flat colour and dithered bands, as sprites and backgrounds have.
            const int index = ((x / 24) * 7 + (y / 24) * 13 + ((x ^ y) & 8 ? 1 : 0)) & 255;
            const dat::Rgb& c = palette[static_cast<size_t>(index)];
            int r = c[0], g = c[1], b = c[2];
            if (random() % 100 < 3) { // retouched
                r += static_cast<int>(random() % 9) - 4;
                g += static_cast<int>(random() % 9) - 4;
                b += static_cast<int>(random() % 9) - 4;
            }
            pixels[static_cast<size_t>(y) * Side + x] = Argb(r, g, b);
        }
    }
    return pixels;
}

std::vector<uint32_t> PhotographicPicture() {
    std::mt19937 random(13);
    std::vector<uint32_t> pixels(static_cast<size_t>(Side) * Side);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const double u = x / double(Side), v = y / double(Side);
            const double r = 128 + 90 * std::sin(6.0 * u + 2.0 * v) + 30 * std::cos(17.0 * u * v);
            const double g = 120 + 80 * std::sin(4.0 * v - 3.0 * u) + 25 * std::sin(23.0 * u);
            const double b = 110 + 70 * std::cos(5.0 * u + 5.0 * v) + 35 * std::sin(19.0 * v);
            const auto grain = [&] { return static_cast<int>(random() % 13) - 6; };
            pixels[static_cast<size_t>(y) * Side + x] = Argb(
                static_cast<int>(r) + grain(), static_cast<int>(g) + grain(), static_cast<int>(b) + grain());
        }
    }
    return pixels;
}

const std::filesystem::path& DataFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path;
        if (const char* given = std::getenv("DAT_IMPORT_BENCH_DIR")) {
            path = given;
        } else {
            char pattern[] = "/tmp/import_bench.XXXXXX";
            if (::mkdtemp(pattern) == nullptr) {
                std::abort();
            }
            path = pattern;
            // A folder of our own goes when the program ends.
            static const struct Remover {
                std::filesystem::path folder;
                ~Remover() {
                    std::error_code ignored;
                    std::filesystem::remove_all(folder, ignored);
                }
            } remover{path};
        }
        std::filesystem::create_directories(path);
        if (std::getenv("DAT_IMPORT_BENCH_REUSE") && std::filesystem::exists(path / "photographic.bmp")) {
            return path; // the files of an earlier run, which are the same
        }
        const dat::Palette palette = BenchPalette();
        std::ofstream(path / "palette.rgb", std::ios::binary)
            .write(reinterpret_cast<const char*>(palette.data()), sizeof(palette));
        const auto edits = PaletteEditsPicture(palette);
        dat::WriteBitmap24(path / "palette-edits.bmp", Side, Side, edits.data(), Side);
        const auto photo = PhotographicPicture();
        dat::WriteBitmap24(path / "photographic.bmp", Side, Side, photo.data(), Side);
        return path;
    }();
    return folder;
}

void Import(benchmark::State& state, const char* fileName) {
    const std::filesystem::path path = DataFolder() / fileName;
    const dat::Palette palette = BenchPalette();
    {
        const dat::Bitmap24 bitmap = dat::ReadBitmap24(path);
        std::unordered_set<uint32_t> colours;
        for (const dat::Rgb& c : bitmap.pixels) {
            colours.insert(uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2]);
        }
        state.counters["distinct_colours"] = static_cast<double>(colours.size());
    }
    for (auto _ : state) {
        const dat::MatchedBitmap bitmap = dat::ReadAndMatchBitmap(path, palette);
        const std::string rows = dat::EncodeBitmapRows(bitmap.indexes, bitmap.width, bitmap.height);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * Side * Side);
}

// The steps one by one, to see where the time goes: 0 reading into colours, 1 matching
// colours in memory, 2 encoding the rows, 3 reading and matching as the import does.
void Steps(benchmark::State& state, const char* fileName) {
    const std::filesystem::path path = DataFolder() / fileName;
    const dat::Palette palette = BenchPalette();
    const dat::Bitmap24 bitmap = dat::ReadBitmap24(path);
    const std::vector<uint8_t> indexes = dat::MatchBitmapToPalette(bitmap, palette);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(dat::ReadBitmap24(path).pixels.data());
        } else if (state.range(0) == 3) {
            benchmark::DoNotOptimize(dat::ReadAndMatchBitmap(path, palette).indexes.data());
        } else if (state.range(0) == 1) {
            benchmark::DoNotOptimize(dat::MatchBitmapToPalette(bitmap, palette).data());
        } else {
            benchmark::DoNotOptimize(dat::EncodeBitmapRows(indexes, bitmap.width, bitmap.height).data());
        }
    }
}
void BM_StepsPaletteEdits(benchmark::State& state) {
    Steps(state, "palette-edits.bmp");
}
void BM_StepsPhotographic(benchmark::State& state) {
    Steps(state, "photographic.bmp");
}
BENCHMARK(BM_StepsPaletteEdits)->Unit(benchmark::kMillisecond)->DenseRange(0, 3);
BENCHMARK(BM_StepsPhotographic)->Unit(benchmark::kMillisecond)->DenseRange(0, 3);

// The row matching alone, as the import hands the rows (bottom row first), for each way
// of comparing rows: 1 eight pixels at a time (AVX2), 3 one by one.
void MatchRows(benchmark::State& state, const char* fileName) {
    const dat::Bitmap24 bitmap = dat::ReadBitmap24(DataFolder() / fileName);
    const auto width = static_cast<size_t>(bitmap.width);
    const auto height = static_cast<size_t>(bitmap.height);
    std::vector<uint8_t> bgr(3 * width * height + 64);
    for (size_t i = 0; i < width * height; ++i) {
        bgr[3 * i] = bitmap.pixels[i][2];
        bgr[3 * i + 1] = bitmap.pixels[i][1];
        bgr[3 * i + 2] = bitmap.pixels[i][0];
    }
    std::vector<uint8_t> indexes(width * height);
    const auto lanes = static_cast<dat::PaletteMatcher::Lanes>(state.range(0));
    for (auto _ : state) {
        dat::PaletteMatcher matcher(BenchPalette(), lanes);
        matcher.MatchBgrPicture(bgr.data(), width, height, indexes.data());
        benchmark::DoNotOptimize(indexes.data());
    }
}
void BM_MatchRowsPaletteEdits(benchmark::State& state) {
    MatchRows(state, "palette-edits.bmp");
}
void BM_MatchRowsPhotographic(benchmark::State& state) {
    MatchRows(state, "photographic.bmp");
}
BENCHMARK(BM_MatchRowsPaletteEdits)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(3);
BENCHMARK(BM_MatchRowsPhotographic)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(3);

// The walk alone, for colours that are all different.
void BM_WalkDistinctColours(benchmark::State& state) {
    const dat::PaletteMatcher matcher(BenchPalette(),
                                      static_cast<dat::PaletteMatcher::Lanes>(state.range(0)));
    std::mt19937 random(5);
    std::vector<uint32_t> colours(1 << 20);
    for (uint32_t& colour : colours) {
        colour = random() & 0xFFFFFF;
    }
    std::vector<uint8_t> indexes(colours.size());
    for (auto _ : state) {
        matcher.WalkPalette(colours, indexes.data());
        benchmark::DoNotOptimize(indexes.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(colours.size()));
}
BENCHMARK(BM_WalkDistinctColours)->Unit(benchmark::kMillisecond)->DenseRange(1, 3);

void BM_ImportPaletteEdits(benchmark::State& state) {
    Import(state, "palette-edits.bmp");
}
void BM_ImportPhotographic(benchmark::State& state) {
    Import(state, "photographic.bmp");
}

BENCHMARK(BM_ImportPaletteEdits)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ImportPhotographic)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
