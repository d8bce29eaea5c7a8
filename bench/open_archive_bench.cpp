// Opening an archive (index search, index and palettes) against one sequential read of
// the same file in the same run. The index sits at the end, so a search from the start
// reads every byte before it, and a search from the end (after "Vers") should cost the
// same whatever the file's size. The "vs_read" counter is open time / read time.
#include "archive/Format.h"
#include "archive/IndexLoader.h"
#include "host/FileChannel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int64_t MiB = int64_t{1} << 20;
constexpr int EntryCount = 200;

std::string BigEndian32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// The benchmark files, made once per run in a temporary folder and removed at exit.
class BenchFiles {
public:
    ~BenchFiles() {
        std::error_code error;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, error);
    }

    const std::filesystem::path& get(int64_t bytes, bool versioned) {
        const auto key = std::make_pair(bytes, versioned);
        auto found = files_.find(key);
        if (found == files_.end())
            found = files_.emplace(key, make(bytes, versioned)).first;
        return found->second;
    }

private:
    std::filesystem::path make(int64_t bytes, bool versioned) {
        if (folder_.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "dat-open-bench-XXXXXX").string();
            if (!::mkdtemp(pattern.data()))
                std::abort();
            folder_ = pattern;
        }
        const auto path = folder_ / (std::to_string(bytes / MiB) + (versioned ? "MB-vers.DAT" : "MB.DAT"));
        std::ofstream out(path, std::ios::binary);

        // Chunk bytes: pseudo-random, with the 'x' of any "Indx" changed so that the tag
        // occurs only where the index is.
        const int64_t indexLength = 10 + int64_t{EntryCount} * 16;
        const int64_t chunkBytes = bytes - indexLength;
        std::vector<char> block(static_cast<size_t>(MiB));
        uint64_t state = 0x9E3779B97F4A7C15u;
        uint64_t recent = 0; // the last bytes written, across blocks
        for (int64_t written = 0; written < chunkBytes;) {
            for (char& byte : block) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                byte = static_cast<char>(state >> 56);
                recent = (recent << 8) | static_cast<uint8_t>(byte);
                if ((recent & 0xFFFFFFFFu) == 0x496E6478u) { // "Indx"
                    byte = 'y';
                    recent ^= 'x' ^ 'y';
                }
            }
            if (written == 0)
                std::copy_n(versioned ? "Vers" : "Head", 4, block.begin());
            const int64_t count = std::min<int64_t>(MiB, chunkBytes - written);
            out.write(block.data(), count);
            written += count;
        }
        // The index: palettes and images spread over the file.
        std::string index = "Indx" + BigEndian32(static_cast<uint32_t>(indexLength));
        index += {static_cast<char>(EntryCount >> 8), static_cast<char>(EntryCount & 0xFF)};
        const int64_t spacing = chunkBytes / EntryCount;
        for (int i = 0; i < EntryCount; ++i) {
            const bool palette = i % 20 == 0;
            std::string name(palette ? "p" : "u");
            name += std::to_string(1000 + i).substr(1);
            name += palette ? "CPal" : "RLEi";
            index += name + BigEndian32(static_cast<uint32_t>(i * spacing)) +
                     BigEndian32(static_cast<uint32_t>(dat::PaletteChunkMinimumLength));
        }
        out.write(index.data(), static_cast<std::streamsize>(index.size()));
        if (!out)
            std::abort();
        return path;
    }

    std::filesystem::path folder_;
    std::map<std::pair<int64_t, bool>, std::filesystem::path> files_;
};

BenchFiles& Files() {
    static BenchFiles files;
    return files;
}

// One sequential read of the whole file in 1 MiB blocks.
void ReadWhole(const dat::FileChannel& channel, std::vector<uint8_t>& block) {
    const int64_t length = channel.length();
    for (int64_t position = 1; position <= length; position += static_cast<int64_t>(block.size())) {
        channel.readInto(position, block);
        benchmark::DoNotOptimize(block.data());
    }
}

double SecondsOf(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Fastest of a few sequential reads, with the file already in the page cache.
double ReadSeconds(const dat::FileChannel& channel) {
    std::vector<uint8_t> block(static_cast<size_t>(MiB));
    ReadWhole(channel, block); // warm the cache
    double best = 1e9;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, SecondsOf([&] { ReadWhole(channel, block); }));
    return best;
}

void BM_OpenArchive(benchmark::State& state) {
    const int64_t bytes = state.range(0) * MiB;
    const bool versioned = state.range(1) != 0;
    dat::FileChannel channel;
    channel.openExisting(Files().get(bytes, versioned));
    const double readSeconds = ReadSeconds(channel);

    double openSeconds = 0;
    for (auto _ : state) {
        openSeconds += SecondsOf([&] {
            dat::Document doc;
            dat::LoadIndex(doc, channel);
            dat::LoadPalettes(doc, channel);
            benchmark::DoNotOptimize(doc.EntryCount);
        });
    }
    const double perOpen = openSeconds / static_cast<double>(state.iterations());
    state.counters["vs_read"] = perOpen / readSeconds;
    state.counters["read_ms"] = readSeconds * 1e3;
    state.SetLabel(versioned ? "Vers: from the end" : "from the start");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (versioned ? 0 : bytes));
}
BENCHMARK(BM_OpenArchive)
    ->ArgNames({"MB", "vers"})
    ->ArgsProduct({{1, 64, 512}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
