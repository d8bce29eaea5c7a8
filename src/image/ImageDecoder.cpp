#include "ImageDecoder.h"

#include "RowReader.h"
#include "archive/Format.h"
#include "host/DatError.h"
#include "host/FileChannel.h"

#include <algorithm>
#include <cstring>

namespace dat {

namespace {

// "ART.DAT: u001RLEi", or the chunk's offset when no entry points at it.
std::string describeImage(const Document& doc, const FileChannel& archive, int32_t offset) {
    std::string what = archive.path().filename().string();
    for (size_t i = 1; i < doc.IndexTable.size() && i < doc.EntryNames.size(); ++i) {
        if (doc.IndexTable[i].offset == offset)
            return what + ": " + doc.EntryNames[i];
    }
    return what + ": the image at offset " + std::to_string(offset);
}

enum class View { Primary, Secondary };

// Codes are written in whole 16-byte stores where the row has room: the bytes past a
// code are overwritten by the next code or cleared after the row. Cheaper than a memset
// call for the short runs that make up most rows.
constexpr int WideStore = 16;

// memcpy for the short literal groups of a row (at most 126 bytes), in overlapping
// fixed-size moves rather than a call or a string instruction.
inline void copyShort(uint8_t* to, const uint8_t* from, int count) {
    if (count >= 16) {
        for (int at = 0; at + 16 <= count; at += 16)
            std::memcpy(to + at, from + at, 16);
        std::memcpy(to + count - 16, from + count - 16, 16);
    } else if (count >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else {
        for (int at = 0; at < count; ++at)
            to[at] = from[at];
    }
}

struct RowFiller {
    uint8_t* cells;
    int width;
    int reachedEnd = 0;

    void operator()(const RowCode& code) {
        const int from = code.column - 1;
        const int rounded = (code.count + WideStore - 1) & ~(WideStore - 1);
        if (from + rounded <= width) {
            uint8_t pattern[WideStore];
            std::memset(pattern, code.index, sizeof pattern);
            for (int at = 0; at < rounded; at += WideStore)
                std::memcpy(cells + from + at, pattern, sizeof pattern);
        } else if (code.count > 0) {
            std::memset(cells + from, code.index, static_cast<size_t>(code.count));
        }
        reachedEnd = from + code.count;
    }
    void literals(const RowCode& first, const uint8_t* indexes, int count) {
        const int from = first.column - 1;
        copyShort(cells + from, indexes, count);
        reachedEnd = from + count;
    }
};

ShownImage decodeIntoView(Document& doc, const FileChannel& archive, int32_t offset, View view) {
    const ImageHeader header = ReadImageHeader(archive, offset);
    CheckViewSize(describeImage(doc, archive, offset), header.width, header.height, doc.Zoom);

    const int16_t palette = SelectPalette(doc, header.palette, doc.PrimaryPalette);
    ShownImage shown{DecodeImage(archive, offset, palette), HeaderBoxTexts(header)};

    doc.PrimaryPalette = palette;
    doc.ImageWidth = static_cast<int16_t>(header.width);
    doc.ImageHeight = static_cast<int16_t>(header.height);
    (view == View::Primary ? doc.PrimaryPixels : doc.SecondaryPixels) = shown.image.pixels;
    return shown;
}

} // namespace

namespace {

// Fills image.pixels (already sized from the header) row by row and sets image.reached.
void decodeRows(RowReader& reader, DecodedImage& image) {
    const int width = image.pixels.width();
    const int height = image.pixels.height();
    // Codes follow each other from column 1, so the pixels a row's codes reach are its
    // first ones, up to the end of the last code: one number a row says what is reached.
    std::vector<int> reachedEnds(static_cast<size_t>(height), 0);
    bool everyPixelReached = true;
    for (int y = 1; y <= height; ++y) {
        uint8_t* cells = image.pixels.row(y);
        RowFiller filler{cells, width};
        reader.readRow(filler);
        const int reachedEnd = filler.reachedEnd;
        // Wide stores may have written a few bytes past the last code: those pixels were
        // reached by nothing and hold 0.
        if (reachedEnd < width)
            std::memset(cells + reachedEnd, 0, static_cast<size_t>(std::min(width - reachedEnd, WideStore)));
        reachedEnds[static_cast<size_t>(y - 1)] = reachedEnd;
        everyPixelReached = everyPixelReached && reachedEnd == width;
    }
    if (!everyPixelReached) {
        image.reached.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        for (int y = 1; y <= height; ++y) {
            const int reachedEnd = reachedEnds[static_cast<size_t>(y - 1)];
            if (reachedEnd > 0)
                std::memset(image.reached.data() + static_cast<size_t>(y - 1) * static_cast<size_t>(width), 1,
                            static_cast<size_t>(reachedEnd));
        }
    }
    image.pixels.markDecoded();
}

} // namespace

DecodedImage DecodeImage(const FileChannel& archive, int32_t offset, int paletteNumber) {
    DecodedImage image;
    image.header = ReadImageHeader(archive, offset);
    image.pixels = PixelGrid(image.header.width, image.header.height, paletteNumber);
    RowReader reader(archive, int64_t{offset} + 1 + ImageHeaderLength, image.header.width);
    decodeRows(reader, image);
    return image;
}

DecodedImage DecodeImageBytes(std::span<const uint8_t> chunk, int paletteNumber) {
    std::array<uint8_t, ImageHeaderLength> headerBytes{};
    std::copy_n(chunk.begin(), std::min(chunk.size(), headerBytes.size()), headerBytes.begin());
    DecodedImage image;
    image.header = ParseImageHeader(headerBytes);
    image.pixels = PixelGrid(image.header.width, image.header.height, paletteNumber);
    RowReader reader(chunk, 1 + ImageHeaderLength, image.header.width);
    decodeRows(reader, image);
    return image;
}

void CheckViewSize(std::string_view what, int width, int height, int zoom) {
    const int64_t scale = std::max(zoom, 1);
    const int64_t zoomedPixels = scale * width * scale * height;
    if (zoomedPixels > MaxSurfacePixels) {
        throw DatError(std::string(what) + ": the image is " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels at zoom " + std::to_string(scale) +
                       ", larger than the 8192 x 8192 a view can hold");
    }
}

int16_t SelectPalette(const Document& doc, std::string_view paletteField, int16_t current) {
    const size_t count = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(doc.PaletteCount, 0)),
                                          doc.PaletteNames.size());
    for (size_t p = 0; p < count; ++p) {
        if (std::string_view(doc.PaletteNames[p]).substr(0, 4) == paletteField.substr(0, 4))
            return static_cast<int16_t>(p);
    }
    return current;
}

ShownImage DecodePrimary(Document& doc, const FileChannel& archive, int32_t offset, int32_t /*length*/) {
    return decodeIntoView(doc, archive, offset, View::Primary);
}

ShownImage DecodeSecondary(Document& doc, const FileChannel& archive, int32_t offset, int32_t /*length*/) {
    return decodeIntoView(doc, archive, offset, View::Secondary);
}

} // namespace dat
