#include "bitmap/BitmapImport.h"

#include "archive/EntryLookup.h"
#include "archive/PixelGrid.h"
#include "bitmap/BitmapRowEncoder.h"
#include "bitmap/PaletteMatcher.h"
#include "image/ArchiveRewrite.h"
#include "image/ImageHeader.h"
#include "image/ZoomedRender.h"

#include <cstring>

namespace dat {

std::vector<uint8_t> MatchBitmapToPalette(const Bitmap24& bitmap, const Palette& palette) {
    std::vector<uint8_t> indexes(bitmap.pixels.size());
    PaletteMatcher(palette).MatchPixels(bitmap.pixels, indexes.data());
    return indexes;
}

MatchedBitmap ReadAndMatchBitmap(const std::filesystem::path& path, const Palette& palette,
                                 const std::function<void(int width, int height)>& sized) {
    MatchedBitmap matched;
    PaletteMatcher matcher(palette);
    const uint8_t* previous = nullptr; // the indexes of the row handed before
    ReadBitmap24Rows(
        path,
        [&](int width, int height) {
            if (sized) {
                sized(width, height);
            }
            matched.width = width;
            matched.height = height;
            matched.indexes.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        },
        [&](int y, const uint8_t* bgr) {
            uint8_t* row = matched.indexes.data() + static_cast<size_t>(y) * static_cast<size_t>(matched.width);
            matcher.MatchBgrRow(bgr, static_cast<size_t>(matched.width), row, previous);
            previous = row;
        });
    matcher.FinishRows();
    return matched;
}

std::vector<std::string> EncodeBitmapRows(std::span<const uint8_t> indexes, int width, int height) {
    std::vector<std::string> records;
    records.reserve(static_cast<size_t>(height));
    const auto rowWidth = static_cast<size_t>(width);
    std::vector<uint8_t> scratch(BitmapRowRecordRoom(rowWidth));
    for (int y = 0; y < height; ++y) {
        const size_t length = EncodeBitmapRowInto(indexes.subspan(static_cast<size_t>(y) * rowWidth, rowWidth),
                                                  scratch.data());
        records.emplace_back(reinterpret_cast<const char*>(scratch.data()), length);
    }
    return records;
}

bool ReplaceWithBitmapUsingPalette(Document& doc, FileChannel& archive, const std::filesystem::path& bitmapPath,
                                   std::string_view text1, const Palette& palette) {
    if (bitmapPath.empty()) {
        throw DatError("No bitmap has been chosen: choose one with \"Open Bitmap\" first; nothing was written");
    }
    if (!archive.isOpen()) {
        throw DatError("No archive is open: open one with \"Open DAT file\" first; nothing was written");
    }
    const int target = FindLastEntry(doc, text1);
    if (target == 0 || !IsImageEntryName(doc.EntryNames[target])) {
        return false; // a name that matches no image is ignored
    }
    const ImageHeader header = ReadImageHeader(archive, doc.IndexTable[target].offset);
    const MatchedBitmap bitmap = ReadAndMatchBitmap(bitmapPath, palette, [&](int width, int height) {
        if (width != header.width || height != header.height) {
            throw DatError(bitmapPath.filename().string() + ": the bitmap is " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels, but the image " + std::string(text1) + " is " +
                           std::to_string(header.width) + " x " + std::to_string(header.height) +
                           "; nothing was written");
        }
    });

    PixelGrid grid(bitmap.width, bitmap.height, doc.PrimaryPalette);
    for (int y = 1; y <= bitmap.height; ++y) {
        std::memcpy(grid.row(y),
                    bitmap.indexes.data() + static_cast<size_t>(y - 1) * static_cast<size_t>(bitmap.width),
                    static_cast<size_t>(bitmap.width));
    }
    grid.markDecoded();
    ReplaceImageChunk(doc, archive, target, grid, EncodeBitmapRows(bitmap.indexes, bitmap.width, bitmap.height));
    return true;
}

bool ReplaceWithBitmap(Document& doc, FileChannel& archive, const std::filesystem::path& bitmapPath,
                       std::string_view text1) {
    // The palette is a reference into the document, used before the rewrite reloads it.
    return ReplaceWithBitmapUsingPalette(doc, archive, bitmapPath, text1, PaletteColours(doc, doc.PrimaryPalette));
}

} // namespace dat
