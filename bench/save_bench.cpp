// Saving one image into big archives, beside `cp` of the same file into the same folder:
// a save copies the archive once (splice, flush, read back, rename), so it should cost
// about one copy. Peak memory is read from VmHWM, reset before each save benchmark.
//
// The archives are written to DAT_BENCH_DIR (default: the system's temporary folder) and
// removed at the end.
#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "archive/PixelGrid.h"
#include "host/FileChannel.h"
#include "image/SaveImage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int ImageSide = 512; // the saved image: 512 x 512 pixels

std::string BigEndian32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

class BenchFolder {
public:
    BenchFolder() {
        const char* base = std::getenv("DAT_BENCH_DIR");
        std::string pattern =
            ((base ? fs::path(base) : fs::temp_directory_path()) / "save-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

const fs::path& Folder() {
    static BenchFolder folder;
    return folder.path;
}

dat::PixelGrid Pattern(int variant) {
    dat::PixelGrid grid(ImageSide, ImageSide, 0);
    for (int y = 1; y <= ImageSide; ++y)
        for (int x = 1; x <= ImageSide; ++x)
            grid.set(x, y, static_cast<uint8_t>(variant == 0 ? (x / 3 + y) % 254 : (x * y) % 251));
    grid.markDecoded();
    return grid;
}

// An archive of about megabytes MB: a head, a filler chunk, the image, another filler
// chunk, the index. Written in blocks, so making it needs little memory.
fs::path MakeArchive(int megabytes) {
    const fs::path path = Folder() / ("ART" + std::to_string(megabytes) + ".DAT");
    if (fs::exists(path))
        return path;
    std::ofstream out(path, std::ios::binary);
    const std::string head("Head\0\0\0\5abcde", 13);
    out << head;
    const int64_t total = int64_t{megabytes} << 20;
    const int64_t firstFiller = total / 2;
    const std::string block(1 << 20, 'x');
    auto filler = [&](int64_t length) {
        out << "FILL" << BigEndian32(static_cast<uint32_t>(length - 8));
        for (int64_t left = length - 8; left > 0; left -= static_cast<int64_t>(block.size()))
            out.write(block.data(),
                      static_cast<std::streamsize>(std::min<int64_t>(left, int64_t(block.size()))));
    };
    filler(firstFiller);
    std::string image = "RLEi";
    std::string rows;
    // Rows of index 7, four run codes of 128 pixels each.
    const std::string row = std::string("\0\x0a", 2) + std::string("\x80\x07\x80\x07\x80\x07\x80\x07", 8);
    for (int y = 0; y < ImageSide; ++y)
        rows += row;
    image += BigEndian32(static_cast<uint32_t>(rows.size() + 18));
    image += "imgapal0";
    image += std::string(4, '\0');
    image += BigEndian32(static_cast<uint32_t>(ImageSide) << 16 | ImageSide);
    image += std::string(2, '\0');
    image += rows;
    out << image;
    const int64_t imageOffset = 13 + firstFiller;
    const int64_t secondFiller = total - imageOffset - static_cast<int64_t>(image.size()) - 58;
    filler(secondFiller);
    out << "Indx" << BigEndian32(58) << std::string("\0\x03", 2);
    out << "fillDATA" << BigEndian32(13) << BigEndian32(static_cast<uint32_t>(firstFiller));
    out << "imgaRLEi" << BigEndian32(static_cast<uint32_t>(imageOffset))
        << BigEndian32(static_cast<uint32_t>(image.size()));
    out << "filbDATA" << BigEndian32(static_cast<uint32_t>(imageOffset + static_cast<int64_t>(image.size())))
        << BigEndian32(static_cast<uint32_t>(secondFiller));
    if (!out)
        std::abort();
    return path;
}

int64_t PeakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    return 0;
}

void ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

void SaveOneImage(benchmark::State& state) {
    const fs::path path = MakeArchive(static_cast<int>(state.range(0)));
    const dat::PixelGrid grids[2] = {Pattern(0), Pattern(1)};
    dat::Document doc;
    doc.ArchivePath = path;
    dat::FileChannel archive;
    archive.open(path);
    dat::LoadIndex(doc, archive);
    ResetPeakResident();
    const int64_t before = PeakResidentKilobytes();
    const std::vector<int> target = dat::ResolveEntryName(doc, "imga", dat::NameMatch::Last);
    if (target.empty()) {
        state.SkipWithError("the image was not found");
        return;
    }
    int round = 0;
    for (auto _ : state)
        dat::SaveImage(doc, archive, target.front(), grids[round++ % 2]);
    state.counters["peak_rss_mb"] = static_cast<double>(PeakResidentKilobytes()) / 1024.0;
    state.counters["rss_before_mb"] = static_cast<double>(before) / 1024.0;
    state.counters["archive_mb"] = static_cast<double>(fs::file_size(path)) / (1 << 20);
    state.counters["largest_image_chunk_mb"] = static_cast<double>(doc.IndexTable[1].length) / (1 << 20);
}

void Shell(benchmark::State& state, const std::string& command) {
    if (std::system(command.c_str()) != 0)
        state.SkipWithError(("failed: " + command).c_str());
}

// cp of the same file into the same folder, and cp followed by a flush of the copy to disk
// (a save flushes its new file; cp alone does not).
void CopyWithCp(benchmark::State& state) {
    const fs::path path = MakeArchive(static_cast<int>(state.range(0)));
    const std::string copy = (Folder() / "copy.DAT").string();
    for (auto _ : state)
        Shell(state, "cp '" + path.string() + "' '" + copy + "'");
    fs::remove(copy);
}

void CopyWithCpAndSync(benchmark::State& state) {
    const fs::path path = MakeArchive(static_cast<int>(state.range(0)));
    const std::string copy = (Folder() / "copy.DAT").string();
    for (auto _ : state)
        Shell(state, "cp '" + path.string() + "' '" + copy + "' && sync '" + copy + "'");
    fs::remove(copy);
}

} // namespace

BENCHMARK(SaveOneImage)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(CopyWithCp)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(CopyWithCpAndSync)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(SaveOneImage)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(CopyWithCp)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(CopyWithCpAndSync)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

BENCHMARK_MAIN();
