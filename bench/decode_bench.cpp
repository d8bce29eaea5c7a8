// Decoding and drawing an image chunk: a 2048 x 2048 picture of mixed content (runs,
// literal groups, escape runs of 255) at zoom 1 and 4, drawn while decoding
// (DecodeAndDrawImage), each beside a memset of the same output buffer in the same run;
// at zoom 1 also decoded first and drawn after (RenderZoomedInto); and a 512 x 512
// picture at zoom 4 (one paging step of the editor). `decode_bench --write-pixels=PATH` writes the 2048 x
// 2048 picture's raw indexes (top row first) for bench/compare_decode.py and exits.
#include "archive/Format.h"
#include "archive/PixelGrid.h"
#include "host/FileChannel.h"
#include "image/ImageDecoder.h"
#include "image/RowEncoder.h"
#include "image/ZoomedRender.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// Rows of runs of 2 to 100 pixels, stretches of 1 to 40 single pixels and short runs of
// 255, in turn at random.
dat::PixelGrid mixedPicture(int width, int height) {
    dat::PixelGrid grid(width, height, 0);
    // The fixed seed, with plain remainders instead of library distributions, gives the same
    // picture in every run, so the file from --write-pixels holds the very pixels that are timed
    // here.
    std::mt19937 random(2048);
    // Rows count from 1, while x is an offset from 0 into the row.
    for (int y = 1; y <= height; ++y) {
        uint8_t* row = grid.row(y);
        int x = 0;
        while (x < width) {
            const auto kind = random() % 3;
            // Kind 0 is a run of 2 to 100 pixels, kind 1 a stretch of 1 to 40 single pixels, and
            // kind 2 a run of 1 to 8 pixels of 255.
            int length = kind == 0   ? 2 + static_cast<int>(random() % 99)
                         : kind == 1 ? 1 + static_cast<int>(random() % 40)
                                     : 1 + static_cast<int>(random() % 8);
            // Cuts the piece at the row's end: at x = 2040 of 2048 a length of 50 becomes 8. It
            // stays at least 1, because x is below width, so the loop always advances.
            length = std::min(length, width - x);
            if (kind == 1) {
                for (int i = 0; i < length; ++i)
                    row[x + i] = static_cast<uint8_t>((x + i) * 7 % 254); // neighbours differ
            } else {
                // The remainder by 255 gives 0 to 254, and the single pixels above stay below 254,
                // so the value 255 comes only from kind 2.
                std::memset(row + x, kind == 2 ? 255 : static_cast<int>(random() % 255),
                            static_cast<size_t>(length));
            }
            x += length;
        }
    }
    return grid;
}

// Writes the lowest `bytes` bytes of the value, highest first: 2048 in 2 bytes becomes 08 00.
// Higher bits are dropped without notice, so the caller has to choose a width that fits.
std::string bigEndian(uint32_t value, int bytes) {
    std::string text;
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        text.push_back(static_cast<char>(value >> shift & 0xFF));
    return text;
}

// A file holding one "RLEi" chunk at offset 0.
class ImageFile {
public:
    explicit ImageFile(const dat::PixelGrid& grid) {
        // Encoded first, because the chunk's size field in front of the rows depends on their
        // length.
        const std::string rows = dat::EncodeRows(grid);
        // The size field leaves out the tag and itself. The 18 added to the rows are 8 bytes of
        // names, 4 zero bytes, and 2 each for width, height and a zero field; 1000 bytes of rows
        // give a size of 1018 and a chunk of 1026 bytes.
        std::string chunk = "RLEi" + bigEndian(static_cast<uint32_t>(rows.size() + 18), 4) + "nam0pal0" +
                            std::string(4, '\0') + bigEndian(static_cast<uint32_t>(grid.width()), 2) +
                            bigEndian(static_cast<uint32_t>(grid.height()), 2) + bigEndian(0, 2) + rows;
        // The process id keeps parallel runs apart and the width keeps the two pictures apart. Two
        // pictures of equal width in one process would share a file.
        path_ = std::filesystem::temp_directory_path() /
                ("decode-bench-" + std::to_string(::getpid()) + "-" + std::to_string(grid.width()) + ".rle");
        // The stream is a temporary that closes at the end of this statement, so the whole chunk
        // is written out before the channel opens the file.
        std::ofstream(path_, std::ios::binary)
            .write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        channel.openExisting(path_);
        encodedBytes = static_cast<int64_t>(chunk.size());
    }
    ~ImageFile() {
        channel.close();
        std::filesystem::remove(path_);
    }
    dat::FileChannel channel;
    // Size of the whole chunk, header included.
    int64_t encodedBytes = 0;

private:
    std::filesystem::path path_;
};

// Built at the first call and kept until the program ends, when the destructor removes the file. A
// run that never asks for this picture never writes it.
ImageFile& picture2048() {
    static ImageFile file(mixedPicture(2048, 2048));
    return file;
}

ImageFile& picture512() {
    static ImageFile file(mixedPicture(512, 512));
    return file;
}

dat::Palette rampPalette() {
    dat::Palette palette{};
    // Red equals the index, so all 256 colours differ; index 100 gives 100, 155, 50.
    for (int c = 0; c < 256; ++c)
        palette[static_cast<size_t>(c)] = {static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c),
                                           static_cast<uint8_t>(c / 2)};
    return palette;
}

// Shared body of the decode-and-draw benchmarks. The side must match that of the picture in the
// file, since it sets both the buffer size and the pixel count reported.
void decodeAndDraw(benchmark::State& state, ImageFile& file, int side, int zoom) {
    const dat::Palette palette = rampPalette();
    const int64_t screenSide = int64_t{side} * zoom;
    // Allocated and zeroed before the loop, so neither is part of the time. A side of 2048 at zoom
    // 4 makes 8192 x 8192 pixels of 4 bytes, which is 256 MiB.
    std::vector<uint32_t> screen(static_cast<size_t>(screenSide * screenSide));
    for (auto _ : state) {
        const dat::DecodedImage image = dat::DecodeAndDrawImage(
            file.channel, 0, 0, {&palette, zoom, 0xFFFFFFFF, screen.data(), screenSide});
        // Together with the clobber below, this makes the compiler treat the buffer as read, so
        // that the drawing can't be dropped as unused.
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    // Counts pixels of the picture, not of the screen, so the rates at zoom 1 and zoom 4 are both
    // per decoded pixel.
    state.SetItemsProcessed(state.iterations() * side * side);
    state.counters["encoded_bytes"] = static_cast<double>(file.encodedBytes);
}

// Decoding, then drawing from the decoded grid in a second pass (what RenderZoomedInto
// callers pay), for comparison with drawing while decoding.
void BM_DecodeThenDraw2048Zoom1(benchmark::State& state) {
    const dat::Palette palette = rampPalette();
    std::vector<uint32_t> screen(size_t{2048} * 2048);
    for (auto _ : state) {
        // The decoded image is created and destroyed in each pass, so that cost is part of the
        // time.
        const dat::DecodedImage image = dat::DecodeImage(picture2048().channel, 0);
        dat::RenderZoomedInto(image.pixels, image.reached, palette, 1, 0xFFFFFFFF, screen.data(), 2048);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}

// The floor for drawing: writing the output buffer once.
void memsetBuffer(benchmark::State& state, int side, int zoom) {
    // Must be computed as in decodeAndDraw, or the ratio would compare buffers of different sizes.
    const int64_t screenSide = int64_t{side} * zoom;
    std::vector<uint32_t> screen(static_cast<size_t>(screenSide * screenSide));
    for (auto _ : state) {
        std::memset(screen.data(), 0x5A, screen.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// Decoding without any drawing; the gap to BM_DecodeThenDraw2048Zoom1 is what the second pass
// costs.
void BM_Decode2048(benchmark::State& state) {
    for (auto _ : state) {
        const dat::DecodedImage image = dat::DecodeImage(picture2048().channel, 0);
        benchmark::DoNotOptimize(image.pixels.row(1));
    }
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}
void BM_DecodeAndDraw2048Zoom1(benchmark::State& state) {
    decodeAndDraw(state, picture2048(), 2048, 1);
}
void BM_Memset2048Zoom1(benchmark::State& state) {
    memsetBuffer(state, 2048, 1);
}
void BM_DecodeAndDraw2048Zoom4(benchmark::State& state) {
    decodeAndDraw(state, picture2048(), 2048, 4);
}
void BM_Memset2048Zoom4(benchmark::State& state) {
    memsetBuffer(state, 2048, 4);
}
// The screen is 2048 x 2048, as for the large picture at zoom 1, but is drawn from a sixteenth of
// the picture's pixels.
void BM_DecodeAndDraw512Zoom4(benchmark::State& state) {
    decodeAndDraw(state, picture512(), 512, 4);
}
void BM_Memset512Zoom4(benchmark::State& state) {
    memsetBuffer(state, 512, 4);
}

BENCHMARK(BM_Decode2048)->Unit(benchmark::kMillisecond);
// RatioReporter needs each decode-and-draw benchmark registered before its memset, with the same
// ending in the name and the same time unit.
BENCHMARK(BM_DecodeAndDraw2048Zoom1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeThenDraw2048Zoom1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memset2048Zoom1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndDraw2048Zoom4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memset2048Zoom4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndDraw512Zoom4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memset512Zoom4)->Unit(benchmark::kMillisecond);

// Prints each decode-and-draw time as a multiple of the memset of its buffer.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            // A later run of the same name replaces the earlier time.
            times_[name] = run.GetAdjustedRealTime();
            const std::string prefix = "BM_DecodeAndDraw";
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            if (name.rfind("BM_Memset", 0) == 0) {
                // "BM_Memset2048Zoom4" keeps "2048Zoom4" and so finds "BM_DecodeAndDraw2048Zoom4".
                const std::string partner = prefix + name.substr(std::strlen("BM_Memset"));
                // The partner is absent when a filter left it out, and a time of zero can't be
                // divided by; no ratio is printed then. Times of 12 ms and 3 ms print 4.
                if (times_.count(partner) && run.GetAdjustedRealTime() > 0)
                    GetOutputStream()
                        << "    " << partner
                        << " / memset of its buffer: " << times_[partner] / run.GetAdjustedRealTime() << "\n";
            }
        }
    }

private:
    // Kept between calls, since a benchmark and its memset are reported separately.
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Handled before the library sees the arguments, as it would reject this option as
        // unknown.
        if (argument.rfind("--write-pixels=", 0) == 0) {
            const dat::PixelGrid grid = mixedPicture(2048, 2048);
            std::ofstream out(std::string(argument.substr(std::strlen("--write-pixels="))), std::ios::binary);
            // Rows follow each other without padding, one byte a pixel, 4,194,304 bytes in all.
            for (int y = 1; y <= grid.height(); ++y)
                out.write(reinterpret_cast<const char*>(grid.row(y)), grid.width());
            return out ? 0 : 1;
        }
    }
    // The ratios go with the console format; other formats are left to the library.
    bool otherFormat = false;
    // Looked for before Initialize, which takes the library's own options out of argv. Only the
    // prefix is compared, so even --benchmark_format=console turns the ratios off.
    for (int i = 1; i < argc; ++i)
        otherFormat = otherFormat || std::string_view(argv[i]).rfind("--benchmark_format", 0) == 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (otherFormat) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    return 0;
}
