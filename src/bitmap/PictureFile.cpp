/*
 * Turns a picture file into one palette index per pixel, choosing the way by the file's first
 * bytes and not by its extension. ReadPictureIndexes tries BMP first, then GIF, and hands whatever
 * is left to the picture library. Files with indexes of their own go through IndexesIntoPalette;
 * the library's other pictures go through MatchedColours row by row. On the library's way
 * CheckSize runs before the pixels are decoded when the reader announces a size, and afterwards
 * when it does not.
 */
#include "bitmap/PictureFile.h"

#include "archive/ByteReader.h"
#include "archive/Format.h"
#include "bitmap/BitmapImport.h"
#include "bitmap/IndexedBitmap.h"
#include "bitmap/IndexedGif.h"
#include "bitmap/PaletteMatcher.h"
#include "bitmap/PictureFileBytes.h"
#include "bitmap/PictureLibrary.h"
#include "bitmap/PngColourKey.h"
#include "host/DatError.h"
#include "host/FileChannel.h"
#include "host/Folders.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace dat {

namespace {

constexpr std::string_view PngSignature = "\x89PNG\r\n\x1a\n";
constexpr uint8_t PngPaletteColourType = 3;

[[noreturn]] void Refuse(const std::string& fileName, const std::string& fault) {
    throw DatError(fileName + ": " + fault);
}

// What a PNG's header chunk says, read here rather than taken from the library: Qt gives 1, 2 and
// 4-bit greyscale PNGs as indexed pictures with a grey colour table, which are no
// palette indexes.
struct PngHeader {
    bool present = false;
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    uint8_t colourType = 0;
};

PngHeader ReadPngHeader(std::span<const uint8_t> head) {
    PngHeader header;
    // The last byte used is head[25]: 8 bytes of signature, 4 of chunk length, the type at 12,
    // width at 16, height at 20, depth at 24, colour type at 25. A shorter head counts as no PNG.
    if (head.size() < 26 || std::memcmp(head.data(), PngSignature.data(), PngSignature.size()) != 0 ||
        std::memcmp(head.data() + 12, "IHDR", 4) != 0)
        return header;
    auto big32 = [&](size_t at) {
        ByteReader reader(head, static_cast<int64_t>(at));
        return reader.be32();
    };
    header.present = true;
    // A stored size above INT32_MAX would turn negative in an int, so it is cut to INT32_MAX
    // first.
    header.width = static_cast<int>(std::min<uint32_t>(big32(16), INT32_MAX));
    header.height = static_cast<int>(std::min<uint32_t>(big32(20), INT32_MAX));
    header.bitDepth = head[24];
    header.colourType = head[25];
    return header;
}

// The caller's sized runs only after the limits have passed, so it is never asked about an empty
// or oversized picture. The arguments are int64_t, so the product of two int sizes cannot
// overflow.
void CheckSize(const std::string& fileName, int64_t width, int64_t height,
               const PictureReadOptions& options) {
    if (width <= 0 || height <= 0)
        Refuse(fileName, "the picture has no pixels");
    if (width > MaxImageSide || height > MaxImageSide || width * height > MaxSurfacePixels)
        Refuse(fileName, "the picture of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels is larger than a picture can be");
    if (options.sized)
        options.sized(static_cast<int>(width), static_cast<int>(height));
}

constexpr uint8_t Opaque = 128; // alpha below this is transparent

// A file's own indexes into palette; transparent: the file's indexes that stand for no colour.
PictureIndexes IndexesIntoPalette(int width, int height, std::vector<uint8_t> indexes,
                                  std::span<const Rgb> fileColours, const Palette& palette,
                                  const PictureReadOptions& options,
                                  const std::bitset<256>& transparent = {}) {
    // The origin stays PaletteIndexes even when some indexes are matched by colour; indexMatch
    // carries those counts for IndexMatchNote.
    PictureIndexes picture{width, height, std::move(indexes), PictureOrigin::PaletteIndexes, {}};
    picture.indexMatch = PutIndexesIntoPalette(picture.indexes, fileColours, palette, options.keepIndexes,
                                               transparent, options.transparentIndex);
    return picture;
}

PictureIndexes LibraryIndexes(const LibraryPicture& image, const Palette& palette,
                              const PictureReadOptions& options) {
    std::vector<uint8_t> indexes(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        image.indexRow(y, indexes.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width()));
    std::vector<Rgb> colours;
    std::bitset<256> transparent;
    for (const uint32_t argb : image.colourTable()) {
        // colours.size() is the index of the entry about to be added, so this test comes before
        // push_back. The bound matters because bitset::set throws for a position past 255. Alpha
        // 127 marks the entry as transparent, 128 does not.
        if (colours.size() < transparent.size() && (argb >> 24) < Opaque)
            transparent.set(colours.size());
        // Entries are 0xAARRGGBB: 0xFF102030 becomes red 0x10, green 0x20, blue 0x30.
        colours.push_back(
            {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb)});
    }
    return IndexesIntoPalette(image.width(), image.height(), std::move(indexes), colours, palette, options,
                              transparent);
}

// Transparent pixels: those of the colour key where the file has one, else those whose
// alpha is below the line.
void MarkTransparentPixels(LibraryPicture& image, const std::optional<PngColourKey>& colourKey,
                           uint8_t transparentIndex, PictureIndexes& picture, const std::string& fileName) {
    const auto width = static_cast<size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = picture.indexes.data() + static_cast<size_t>(y) * width;
        // A 16-bit key is compared with the wide samples, four to a pixel, because neighbouring
        // values such as 0x1234 and 0x1235 can fall together once reduced to 8 bits.
        if (colourKey && colourKey->bitDepth == 16) {
            const uint16_t* pixels = image.wideColourRow(y);
            if (!pixels)
                Refuse(fileName, "not enough memory to read the picture");
            for (size_t x = 0; x < width; ++x)
                if (colourKey->keys(pixels + 4 * x))
                    row[x] = transparentIndex;
            continue;
        }
        const uint32_t* pixels = image.colourRow(y);
        // With a colour key the alpha is not consulted at all; without one, a pixel of alpha 128
        // or more keeps its matched index.
        for (size_t x = 0; x < width; ++x)
            if (colourKey ? colourKey->keys(pixels[x]) : (pixels[x] >> 24) < Opaque)
                row[x] = transparentIndex;
    }
}

PictureIndexes MatchedColours(LibraryPicture& image, const Palette& palette,
                              const PictureReadOptions& options, const std::optional<PngColourKey>& colourKey,
                              const std::string& fileName) {
    PictureIndexes picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.origin = PictureOrigin::MatchedColours;
    const auto width = static_cast<size_t>(picture.width);
    // Sized once for the whole picture: the matcher may write into earlier rows until
    // FinishRows(), so this storage must not move in between.
    picture.indexes.resize(width * static_cast<size_t>(picture.height));
    std::optional<PaletteMatcher> own;
    // A matcher from the options is used as it is and palette is not looked at here, so it must
    // have been made for the same palette. Otherwise own keeps a new one alive until the function
    // returns.
    PaletteMatcher& matcher = options.matcher ? *options.matcher : own.emplace(palette);
    std::vector<uint8_t> bgr(3 * width);
    const uint8_t* previous = nullptr;
    for (int y = 0; y < picture.height; ++y) {
        const uint32_t* pixels = image.colourRow(y);
        if (!pixels)
            Refuse(fileName, "not enough memory to read the picture");
        for (size_t x = 0; x < width; ++x) {
            // 0xFF102030 is stored as 0x30, 0x20, 0x10; the alpha is dropped here and looked at
            // again only after the matching.
            bgr[3 * x] = static_cast<uint8_t>(pixels[x]);
            bgr[3 * x + 1] = static_cast<uint8_t>(pixels[x] >> 8);
            bgr[3 * x + 2] = static_cast<uint8_t>(pixels[x] >> 16);
        }
        uint8_t* row = picture.indexes.data() + static_cast<size_t>(y) * width;
        matcher.MatchBgrRow(bgr.data(), width, row, previous);
        previous = row;
    }
    matcher.FinishRows();
    // Marking has to follow FinishRows(), since an index the matcher writes late would overwrite
    // the transparent one.
    if (options.transparentIndex)
        MarkTransparentPixels(image, colourKey, *options.transparentIndex, picture, fileName);
    return picture;
}

} // namespace

PictureIndexes ReadPictureIndexes(const std::filesystem::path& path, const Palette& palette,
                                  const PictureReadOptions& options) {
    const std::string fileName = path.filename().string();
    int64_t fileLength = 0;
    std::vector<uint8_t> head;
    PngHeader png;
    std::optional<PngColourKey> colourKey;
    {
        // The block ends the channel's life before the readers below open path again.
        const FileChannel file = OpenOrdinaryFile(path);
        fileLength = file.length();
        head.resize(static_cast<size_t>(std::min<int64_t>(fileLength, BitmapHeadLength)));
        file.readInto(1, head);
        png = ReadPngHeader(head);
        if (png.present)
            colourKey = FindPngColourKey(file, png.bitDepth, png.colourType);
    }

    if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') {
        // A 24-bit file goes to the reader of "Replace Image with bmp" with every header it
        // takes, found by the bit depth where that reader looks for it.
        auto little16 = [&](size_t at) {
            ByteReader reader(head, static_cast<int64_t>(at));
            return int64_t{reader.le16()};
        };
        const int64_t infoLength = little16(14) | little16(16) << 16;
        // The bit depth stands at 24 with a 12-byte info header and at 28 with one of 16 bytes or
        // more; any other length yields 0, which leaves the file to ReadBitmapLayout.
        if ((infoLength == 12 ? little16(24) : infoLength >= 16 ? little16(28) : 0) == 24) {
            MatchedBitmap bitmap = ReadAndMatchBitmap(path, palette, options.sized, options.matcher);
            return {bitmap.width, bitmap.height, std::move(bitmap.indexes), PictureOrigin::Bitmap24, {}};
        }
        const BitmapLayout layout = ReadBitmapLayout(head, fileLength, fileName);
        if (layout.indexed()) {
            IndexedBitmap bitmap = ReadIndexedBitmap(path, options.sized);
            return IndexesIntoPalette(bitmap.width, bitmap.height, std::move(bitmap.indexes), bitmap.colours,
                                      palette, options);
        }
        // 16 and 32 bits per pixel: the headers and the rows' presence are checked above,
        // Qt decodes the bit fields.
    }
    if (LooksLikeGif(head)) { // Qt gives a GIF's colours, not its indexes
        IndexedGif gif = ReadIndexedGif(path, options.sized);
        std::bitset<256> transparent;
        // A GIF names at most one transparent index, so a single bit is set; without one the set
        // stays empty.
        if (gif.transparentIndex)
            transparent.set(*gif.transparentIndex);
        return IndexesIntoPalette(gif.width, gif.height, std::move(gif.indexes), gif.colours, palette,
                                  options, transparent);
    }

    // A colour key is applied here, to the colours the file stores (see PngColourKey).
    PictureLibrary& library = ThePictureLibrary();
    // With a colour key the PNG is read into memory and loses its transparency chunks before the
    // library sees it; MarkTransparentPixels applies the key later. Without one the library opens
    // the path itself.
    const std::unique_ptr<LibraryPictureReader> reader =
        colourKey ? library.openPng(WithoutTransparencyChunks(ReadPictureFileBytes(path)))
                  : library.open(path);
    const std::optional<std::pair<int, int>> announced = reader->announcedSize();
    // Either this call or the one after reading runs, never both, so options.sized is asked just
    // once for a picture that gets through.
    if (announced)
        CheckSize(fileName, announced->first, announced->second, options);
    std::string libraryFault;
    const std::unique_ptr<LibraryPicture> image = reader->read(libraryFault);
    if (!image)
        Refuse(fileName, "cannot be read as a picture (" + libraryFault + ")");
    if (!announced)
        CheckSize(fileName, image->width(), image->height(), options);
    // The caller accepted the announced size, so a picture decoded to another one is refused
    // rather than returned. A PNG must also agree with the header read from its own bytes.
    if ((announced && (image->width() != announced->first || image->height() != announced->second)) ||
        (png.present && (image->width() != png.width || image->height() != png.height)))
        Refuse(fileName, "the picture read is " + std::to_string(image->width()) + " x " +
                             std::to_string(image->height()) + " pixels, not the size its header gives");

    // A PNG is judged by its own colour type: a 4-bit greyscale one has type 0, so its colours are
    // matched even if the library offers a colour table. Other formats rely on hasColourTable()
    // alone.
    const bool palettePicture = png.present ? png.colourType == PngPaletteColourType : true;
    if (palettePicture && image->hasColourTable())
        return LibraryIndexes(*image, palette, options);
    return MatchedColours(*image, palette, options, colourKey, fileName);
}

std::string IndexMatchNote(const std::filesystem::path& path, const PictureIndexes& picture) {
    const IndexMatchCount& count = picture.indexMatch;
    if (count.matched == 0)
        return {};
    // The noun follows used and the verb follows matched: 1 of 5 gives "1 of the 5 indexes" and
    // "it was".
    return path.filename().string() + ": " + std::to_string(count.matched) + " of the " +
           std::to_string(count.used) + (count.used == 1 ? " index" : " indexes") +
           " it uses stand for other colours in its colour table than in the palette; " +
           (count.matched == 1 ? "it was" : "they were") + " matched to the palette by colour";
}

std::set<std::string> ReadablePictureExtensions() {
    std::set<std::string> extensions{"bmp", "gif", "png"};
    try {
        for (const std::string& ending : ThePictureLibrary().readableEndings())
            extensions.insert(ending);
    } catch (const DatError&) {
        // Without the library the core's own formats remain; reading a PNG then says why.
    }
    return extensions;
}

bool HasPictureExtension(const std::filesystem::path& path, const std::set<std::string>& extensions) {
    // The extension is compared without its dot: ".PNG" is looked up as "png". An empty one or a
    // lone dot is too short and never matches.
    const std::string extension = LowerCaseExtension(path);
    return extension.size() >= 2 && extensions.contains(extension.substr(1));
}

} // namespace dat
