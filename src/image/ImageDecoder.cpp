/*
 * Turns image chunks into palette indexes, from an archive or from memory, as a whole grid, in
 * bands, or with the picture drawn on the way. Each path parses the header, sets up a RowBytes at
 * the first row byte and passes it to decodeRows or decodeInBands, which both leave the row codes
 * to DecodeRowRecords. The row ends that come back then tell whether every pixel was reached.
 * DecodeForView puts the size check and the palette choice in front of the decode.
 */
#include "ImageDecoder.h"

#include "RowDecoder.h"
#include "archive/Format.h"
#include "host/DatError.h"
#include "host/FileChannel.h"

#include <algorithm>
#include <cstring>

namespace dat {

namespace {

// "ART.DAT: u001RLEi", or the chunk's offset when no entry points at it.
std::string describeImage(const Document& doc, const FileChannel& archive, int32_t offset) {
    // The loop stops at the shorter of the two tables, and when several entries share the offset,
    // the first one names the image.
    std::string what = archive.path().filename().string();
    for (size_t i = 0; i < doc.IndexTable.size() && i < doc.EntryNames.size(); ++i) {
        if (doc.IndexTable[i].offset == offset)
            return what + ": " + doc.EntryNames[i];
    }
    return what + ": the image at offset " + std::to_string(offset);
}

} // namespace

namespace {

// The bytes the rows of a chunk are expected to take: its size field less the rest of
// the header, and the byte a last code may spill into; no more than height records can hold.
int64_t expectedRowBytes(const ImageHeader& header) {
    // The size field counts from after its own 8 bytes of tag and size, so 26 - 8 = 18 header
    // bytes come off: a size of 118 gives 118 - 18 + 1 = 101. The sum is signed and 64 bits wide,
    // so a size below 17 goes negative and is clamped to 0 instead of wrapping.
    const int64_t fromSize = int64_t{header.size} - (ImageHeaderLength - 8) + 1;
    // The size field alone can claim almost 4 GB; the height bounds it, two rows giving at most 2
    // * 65536 + 1 = 131073 bytes.
    const int64_t mostRowsCanTake = int64_t{header.height} * (0xFFFF + 1) + 1;
    return std::clamp<int64_t>(fromSize, 0, mostRowsCanTake);
}

// Fills image.pixels (already sized from the header) row by row, drawing when asked,
// and sets image.reached.
void decodeRows(RowBytes& bytes, DecodedImage& image, const RowDrawing* drawing) {
    const int width = image.pixels.width();
    const int height = image.pixels.height();
    // Codes follow each other from column 1, so the pixels a row's codes reach are its
    // first ones, up to the end of the last code: one number a row says what is reached.
    std::vector<int> reachedEnds;
    // Grid rows count from 1, and a grid without rows has no row 1 to point at, hence the null.
    DecodeRowRecords(bytes, width, height, height > 0 ? image.pixels.row(1) : nullptr, drawing, reachedEnds);
    const bool everyPixelReached =
        std::all_of(reachedEnds.begin(), reachedEnds.end(), [width](int end) { return end == width; });
    // The mask costs as much memory as the pixels, so it is built only when some row stopped
    // short. With a width of 4, an end of 3 in row 2 sets bytes 4 to 6 and leaves byte 7 at 0.
    if (!everyPixelReached) {
        image.reached.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        for (int y = 1; y <= height; ++y) {
            const int reachedEnd = reachedEnds[static_cast<size_t>(y - 1)];
            if (reachedEnd > 0)
                std::memset(image.reached.data() + static_cast<size_t>(y - 1) * static_cast<size_t>(width), 1,
                            static_cast<size_t>(reachedEnd));
        }
    }
    // Comes after the rows are written through the raw pointer, so a decode that throws leaves the
    // grid unmarked.
    image.pixels.markDecoded();
}

// Takes a header that was read already, so callers can check it first without a second read of the
// file.
DecodedImage decodeFromFile(const FileChannel& archive, const ImageHeaderAt& chunk, int paletteNumber,
                            const RowDrawing* drawing, RowBuffer* reuse = nullptr) {
    DecodedImage image;
    image.header = chunk.header;
    image.pixels = PixelGrid(image.header.width, image.header.height, paletteNumber);
    // File positions count from 1 while the chunk's offset counts from 0: a chunk at offset 100
    // has its first row byte at 100 + 1 + 26 = 127. The 64-bit sum keeps an offset near the
    // int32_t limit from overflowing.
    RowBytes bytes(archive, int64_t{chunk.offset} + 1 + ImageHeaderLength, expectedRowBytes(image.header),
                   reuse, chunk.archiveLength);
    decodeRows(bytes, image, drawing);
    return image;
}

} // namespace

DecodedImage DecodeImage(const FileChannel& archive, int32_t offset, int paletteNumber, RowBuffer* reuse) {
    return decodeFromFile(archive, ReadImageHeaderAt(archive, offset), paletteNumber, nullptr, reuse);
}

namespace {

BandDecoding decodeInBands(RowBytes& bytes, const ImageHeader& header, int bandRows,
                           const std::function<void(int firstRow, int count, const uint8_t* cells)>& band) {
    BandDecoding result{header};
    const int width = header.width;
    const int height = header.height;
    // Must come before the clamp, whose upper bound would otherwise fall below its lower one for a
    // height of 0.
    if (width <= 0 || height <= 0)
        return result;
    bandRows = std::clamp(bandRows, 1, height);
    std::vector<uint8_t> cells(static_cast<size_t>(width) * static_cast<size_t>(bandRows));
    // Each call of band gets the same buffer, so band has to use or copy the cells before it
    // returns.
    const RowBands bands{bandRows, [&](int firstRow, int count) { band(firstRow, count, cells.data()); }};
    std::vector<int> reachedEnds;
    DecodeRowRecords(bytes, width, height, cells.data(), nullptr, reachedEnds, &bands);
    result.everyPixelReached =
        std::all_of(reachedEnds.begin(), reachedEnds.end(), [width](int end) { return end == width; });
    return result;
}

} // namespace

BandDecoding
DecodeImageInBands(const FileChannel& archive, int32_t offset, int bandRows,
                   const std::function<void(int firstRow, int count, const uint8_t* cells)>& band,
                   RowBuffer* reuse) {
    const ImageHeader header = ReadImageHeader(archive, offset);
    RowBytes bytes(archive, int64_t{offset} + 1 + ImageHeaderLength, expectedRowBytes(header), reuse);
    return decodeInBands(bytes, header, bandRows, band);
}

BandDecoding
DecodeImageInBands(std::span<const uint8_t> chunk, int bandRows,
                   const std::function<void(int firstRow, int count, const uint8_t* cells)>& band) {
    // A chunk shorter than its header leaves the remaining bytes at zero: one of 20 bytes ends
    // after the flags, so width and height are 0 and band is not called.
    std::array<uint8_t, ImageHeaderLength> headerBytes{};
    std::copy_n(chunk.begin(), std::min(chunk.size(), headerBytes.size()), headerBytes.begin());
    RowBytes bytes(chunk, 1 + ImageHeaderLength);
    return decodeInBands(bytes, ParseImageHeader(headerBytes), bandRows, band);
}

DecodedImage DecodeAndDrawImage(const FileChannel& archive, int32_t offset, int paletteNumber,
                                const ImageDrawing& drawing) {
    // Without colours or a place to draw, this is a plain decode and the other drawing settings
    // have no effect.
    if (!drawing.colours || !drawing.out)
        return DecodeImage(archive, offset, paletteNumber);
    // Converting the 256 colours once turns each pixel into a table lookup. rowDrawing points into
    // this local table, which lives until the decode below has finished.
    std::array<uint32_t, 256> argb;
    for (size_t c = 0; c < argb.size(); ++c)
        argb[c] = ArgbColour((*drawing.colours)[c]);
    const RowDrawing rowDrawing{argb.data(), drawing.zoom, drawing.background, drawing.out,
                                drawing.strideInPixels};
    return decodeFromFile(archive, ReadImageHeaderAt(archive, offset), paletteNumber, &rowDrawing);
}

DecodedImage DecodeImageBytes(std::span<const uint8_t> chunk, int paletteNumber) {
    std::array<uint8_t, ImageHeaderLength> headerBytes{};
    std::copy_n(chunk.begin(), std::min(chunk.size(), headerBytes.size()), headerBytes.begin());
    DecodedImage image;
    image.header = ParseImageHeader(headerBytes);
    image.pixels = PixelGrid(image.header.width, image.header.height, paletteNumber);
    RowBytes bytes(chunk, 1 + ImageHeaderLength);
    decodeRows(bytes, image, nullptr);
    return image;
}

void CheckViewSize(std::string_view what, int width, int height, int zoom) {
    const int64_t scale = std::max(zoom, 1);
    // scale is 64 bits wide and comes first, so the whole product is computed in 64 bits. The
    // limit is on the area, not on each side: 1000 x 500 at zoom 4 counts as 4000 * 2000 = 8000000
    // pixels.
    const int64_t zoomedPixels = scale * width * scale * height;
    if (zoomedPixels > MaxSurfacePixels) {
        throw DatError(std::string(what) + ": the image is " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels at zoom " + std::to_string(scale) +
                       ", larger than the 8192 x 8192 a view can hold");
    }
}

int16_t SelectPalette(const Document& doc, std::string_view paletteField, int16_t current) {
    // A negative PaletteCount counts as 0, and a count larger than the list of names is cut to the
    // list.
    const size_t count = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(doc.PaletteCount, 0)),
                                          doc.PaletteNames.size());
    for (size_t p = 0; p < count; ++p) {
        // At most four characters of each side are compared, so a shorter name matches only a
        // field that is equally short and equal.
        if (std::string_view(doc.PaletteNames[p]).substr(0, 4) == paletteField.substr(0, 4))
            return static_cast<int16_t>(p);
    }
    return current;
}

ShownImage DecodeForView(const Document& doc, const FileChannel& archive, int32_t offset, int zoom,
                         int16_t currentPalette, RowBuffer* reuse) {
    return DecodeForView(doc, archive, ReadImageHeaderAt(archive, offset), zoom, currentPalette, reuse);
}

ShownImage DecodeForView(const Document& doc, const FileChannel& archive, const ImageHeaderAt& chunk,
                         int zoom, int16_t currentPalette, RowBuffer* reuse) {
    const ImageHeader& header = chunk.header;
    // Comes before the decode, so an image too large for a view throws before its grid is
    // allocated.
    CheckViewSize(describeImage(doc, archive, chunk.offset), header.width, header.height, zoom);
    const int16_t palette = SelectPalette(doc, header.palette, currentPalette);
    return {decodeFromFile(archive, chunk, palette, nullptr, reuse), header, palette};
}

} // namespace dat
