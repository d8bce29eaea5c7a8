#include "bitmap/BitmapImport.h"

#include "archive/EntryLookup.h"
#include "archive/PixelGrid.h"
#include "bitmap/BitmapRowEncoder.h"
#include "bitmap/PaletteMatcher.h"
#include "image/ArchiveRewrite.h"
#include "image/ImageHeader.h"
#include "image/ZoomedRender.h"

#include "host/Stretches.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

namespace dat {

namespace {

// Rows a thread takes at the least: fewer are not worth starting one for.
constexpr int64_t RowsPerStretch = 128;

} // namespace

std::vector<uint8_t> MatchBitmapToPalette(const Bitmap24& bitmap, const Palette& palette) {
    std::vector<uint8_t> indexes(bitmap.pixels.size());
    PaletteMatcher(palette).MatchPixels(bitmap.pixels, indexes.data());
    return indexes;
}

MatchedBitmap ReadAndMatchBitmap(const std::filesystem::path& path, const Palette& palette,
                                 const std::function<void(int width, int height)>& sized,
                                 PaletteMatcher* matcher) {
    const Bitmap24File file(path);
    MatchedBitmap matched;
    matched.width = file.width();
    matched.height = file.height();
    if (sized) {
        sized(matched.width, matched.height);
    }
    const auto width = static_cast<size_t>(matched.width);
    matched.indexes.resize(width * static_cast<size_t>(matched.height));
    // Stretches of rows are read and matched on threads of their own, each with its own
    // matcher: a colour's index does not depend on what was matched before, so the
    // indexes are the same however the rows are shared out.
    RunInStretches(matched.height, RowsPerStretch, [&](int64_t first, int64_t end) {
        std::optional<PaletteMatcher> own;
        PaletteMatcher& stretchMatcher =
            matcher && first == 0 && end == matched.height ? *matcher : own.emplace(palette);
        const uint8_t* previous = nullptr; // the indexes of the row handed before
        file.readRows(static_cast<int>(first), static_cast<int>(end - first), [&](int y, const uint8_t* bgr) {
            uint8_t* row = matched.indexes.data() + static_cast<size_t>(y) * width;
            stretchMatcher.MatchBgrRow(bgr, width, row, previous);
            previous = row;
        });
        stretchMatcher.FinishRows();
    });
    return matched;
}

std::string EncodeBitmapRows(std::span<const uint8_t> indexes, int width, int height) {
    const auto rowWidth = static_cast<size_t>(width);
    // Each stretch gathers its records, and they are joined in order into a buffer of just
    // their length: an import-all holds one for every picture until the archive is written.
    std::mutex gathered;
    std::map<int64_t, std::string> stretches;
    RunInStretches(height, RowsPerStretch, [&](int64_t first, int64_t end) {
        std::vector<uint8_t> scratch(BitmapRowRecordRoom(rowWidth));
        std::string records;
        for (int64_t y = first; y < end; ++y) {
            const size_t length = EncodeBitmapRowInto(
                indexes.subspan(static_cast<size_t>(y) * rowWidth, rowWidth), scratch.data());
            records.append(reinterpret_cast<const char*>(scratch.data()), length);
        }
        const std::lock_guard lock(gathered);
        stretches.emplace(first, std::move(records));
    });
    size_t total = 0;
    for (const auto& [first, records] : stretches)
        total += records.size();
    std::string joined;
    joined.reserve(total);
    for (auto& [first, records] : stretches) {
        joined += records;
        std::string().swap(records);
    }
    return joined;
}

bool ReplaceWithBitmap(Document& doc, FileChannel& archive, int entry,
                       const std::filesystem::path& bitmapPath, const Palette& palette) {
    if (bitmapPath.empty()) {
        throw DatError(
            "No bitmap has been chosen: choose one with \"Open Bitmap\" first; nothing was written");
    }
    if (!archive.isOpen()) {
        throw DatError("No archive is open: open one with \"Open DAT file\" first; nothing was written");
    }
    const int target = entry;
    if (target < 0 || target >= doc.EntryCount || static_cast<size_t>(target) >= doc.EntryNames.size() ||
        !IsImageEntryName(doc.EntryNames[static_cast<size_t>(target)])) {
        return false; // a name that matches no image is ignored
    }
    const ImageHeader header = ReadImageHeader(archive, doc.IndexTable[target].offset);
    MatchedBitmap bitmap = ReadAndMatchBitmap(bitmapPath, palette, [&](int width, int height) {
        if (width != header.width || height != header.height) {
            throw DatError(bitmapPath.filename().string() + ": the bitmap is " + std::to_string(width) +
                           " x " + std::to_string(height) + " pixels, but the image " +
                           doc.EntryNames[static_cast<size_t>(target)] + " is " +
                           std::to_string(header.width) + " x " + std::to_string(header.height) +
                           "; nothing was written");
        }
    });

    const std::string rows = EncodeBitmapRows(bitmap.indexes, bitmap.width, bitmap.height);
    PixelGrid grid(bitmap.width, bitmap.height, 0, std::move(bitmap.indexes));
    grid.markDecoded();
    ReplaceImageChunk(doc, archive, target, grid, rows);
    return true;
}

} // namespace dat
