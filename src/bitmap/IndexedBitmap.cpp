/*
 * Turns bitmap files of up to 8 bits per pixel into one palette index per byte, top row first,
 * with their colour table. Both entry points take the same path: the headers become a checked
 * BitmapLayout, the pixel data is unpacked according to it, and the colour table is read last. The
 * decoders do no header checks of their own and index straight into buffers sized from the layout,
 * so a layout has to come from ReadBitmapLayout before anything else runs. One entry point works
 * on bytes in memory, the other reads just the stretches it needs from disk.
 */
#include "bitmap/IndexedBitmap.h"
#include "archive/ByteReader.h"
#include "bitmap/PictureFileBytes.h"

#include "archive/Format.h"
#include "host/DatError.h"
#include "host/FileChannel.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace dat {

namespace {

constexpr int64_t FileHeaderLength = 14;

[[noreturn]] void Refuse(std::string_view fileName, const std::string& fault) {
    throw DatError(std::string(fileName) + ": " + fault);
}

// Bytes past the end of what was read count as zero.
using Fields = LittleEndianFields;

// Rows are padded to whole 32-bit units: 9 pixels of 4 bits are 36 bits, (36 + 31) / 32 gives 2
// units, so 8 bytes.
int64_t RowStride(const BitmapLayout& layout) {
    return (int64_t{layout.width} * layout.bitsPerPixel + 31) / 32 * 4;
}

// Uncompressed rows of 1, 2, 4 or 8 bits per pixel, the leftmost pixel in the highest bits.
void DecodeUncompressed(const BitmapLayout& layout, std::span<const uint8_t> pixelData,
                        IndexedBitmap& bitmap) {
    const int64_t stride = RowStride(layout);
    const int bits = layout.bitsPerPixel;
    const int perByte = 8 / bits;
    const auto mask = static_cast<uint8_t>((1u << bits) - 1);
    for (int fileRow = 0; fileRow < layout.height; ++fileRow) {
        // In the last file row the padding may be missing from pixelData; the loop below reads
        // only the bytes that hold pixels, so it stays inside.
        const uint8_t* source = pixelData.data() + stride * fileRow;
        const int y = layout.topDown ? fileRow : layout.height - 1 - fileRow;
        uint8_t* target = bitmap.indexes.data() + static_cast<size_t>(y) * static_cast<size_t>(layout.width);
        for (int x = 0; x < layout.width; ++x) {
            // At 4 bits, x = 0 shifts by 4 and x = 1 by 0; at 1 bit, x = 9 is the second pixel of
            // its byte and shifts by 6.
            const int shift = 8 - bits * (x % perByte + 1);
            target[x] = static_cast<uint8_t>(source[x / perByte] >> shift & mask);
        }
    }
}

// RLE8 and RLE4 data, bottom row first. Every pixel must be given by a code.
void DecodeRunLengths(const BitmapLayout& layout, std::span<const uint8_t> data, IndexedBitmap& bitmap,
                      std::string_view fileName) {
    const bool fourBits = layout.compression == 2;
    const int64_t width = layout.width;
    const int64_t height = layout.height;
    const int64_t total = width * height;
    // One flag per pixel, so that a pixel drawn twice, which the codes allow, counts once in
    // reachedCount.
    std::vector<uint8_t> reached(static_cast<size_t>(total), 0);
    int64_t reachedCount = 0;
    int64_t x = 0;
    int64_t fileRow = 0;
    auto put = [&](int64_t column, uint8_t index) {
        if (column >= width || fileRow >= height)
            return; // codes past the picture's edge draw nothing
        // File rows count up from the bottom, so file row 0 lands in the last row of indexes. The
        // check above keeps this from going negative when fileRow has passed the top.
        const size_t at = static_cast<size_t>((height - 1 - fileRow) * width + column);
        bitmap.indexes[at] = index;
        if (!reached[at]) {
            reached[at] = 1;
            ++reachedCount;
        }
    };
    size_t pos = 0;
    bool ended = false;
    // Leaving the loop without an end-of-bitmap code is not refused by itself; the count of
    // reached pixels after the loop decides.
    while (!ended && pos + 2 <= data.size()) {
        const uint8_t count = data[pos];
        const uint8_t value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // In RLE4 the two halves of value alternate, high half first: count 5 with value 0x12
            // gives 1, 2, 1, 2, 1.
            for (int i = 0; i < count && x + i < width; ++i)
                put(x + i, fourBits ? static_cast<uint8_t>(i % 2 == 0 ? value >> 4 : value & 15) : value);
            // Advances by the full count even when the run was clipped. A run does not wrap: only
            // an end-of-line or delta code changes the row.
            x += count;
        } else if (value == 0) { // end of line
            x = 0;
            ++fileRow;
        } else if (value == 1) { // end of bitmap
            ended = true;
        } else if (value == 2) { // delta: skip right and up
            if (pos + 2 > data.size())
                break;
            // The skipped pixels stay unmarked, so the data is refused unless other codes draw
            // them.
            x += data[pos];
            fileRow += data[pos + 1];
            pos += 2;
        } else { // absolute: value pixels follow, padded to an even number of bytes
            // Five 4-bit pixels take 3 bytes, and the advance below adds one byte of padding to
            // make 4. The bounds check covers the pixel bytes alone, so a missing padding byte at
            // the very end is accepted and simply ends the loop.
            const size_t bytes = fourBits ? (value + 1u) / 2 : value;
            if (pos + bytes > data.size())
                Refuse(fileName,
                       "the compressed pixel data ends inside a run of " + std::to_string(value) + " pixels");
            for (int i = 0; i < value && x + i < width; ++i) {
                const uint8_t byte = data[pos + static_cast<size_t>(fourBits ? i / 2 : i)];
                put(x + i, fourBits ? static_cast<uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 15) : byte);
            }
            x += value;
            pos += bytes + (bytes & 1);
        }
    }
    // Without this, skipped pixels would pass as index 0, the value the picture was filled with.
    if (reachedCount < total)
        Refuse(fileName, "the compressed pixel data gives " + std::to_string(reachedCount) + " of the " +
                             std::to_string(width) + " x " + std::to_string(height) +
                             " pixels; the file does not hold the others");
}

// Needs a table of at least colourCount * colourEntryBytes bytes. Entries are stored blue first,
// hence the reversed order. The result can be shorter than the depth allows, so a pixel's index
// may lie beyond its end.
std::vector<Rgb> ColourTable(const BitmapLayout& layout, std::span<const uint8_t> table) {
    std::vector<Rgb> colours;
    for (int c = 0; c < layout.colourCount; ++c) {
        const uint8_t* entry = table.data() + static_cast<size_t>(c * layout.colourEntryBytes);
        colours.push_back({entry[2], entry[1], entry[0]});
    }
    return colours;
}

IndexedBitmap DecodeRows(const BitmapLayout& layout, std::span<const uint8_t> pixelData,
                         std::string_view fileName) {
    // Has to come before decoding: at 16 bits or more, 8 / bits would be 0 and the division by it
    // undefined. It also leaves only compressions 0, 1 and 2, as the layout reader admits bit
    // fields at 16 and 32 bits alone.
    if (!layout.indexed())
        Refuse(fileName, "the bitmap has " + std::to_string(layout.bitsPerPixel) +
                             " bits per pixel and no palette indexes");
    IndexedBitmap bitmap;
    bitmap.width = layout.width;
    bitmap.height = layout.height;
    bitmap.indexes.assign(static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height), 0);
    if (layout.compression == 0)
        DecodeUncompressed(layout, pixelData, bitmap);
    else
        DecodeRunLengths(layout, pixelData, bitmap, fileName);
    return bitmap;
}

// The most compressed bytes worth reading: every pixel given by a two-byte code, an
// end-of-line code for each row, with room to spare.
int64_t CompressedReadLimit(const BitmapLayout& layout) {
    // A 10 x 4 picture gives 80 + 16 + 1024 = 1120 bytes. Uncompressed indexed rows are not cut by
    // this, since each takes at most width + 3 bytes. Compressed data beyond the limit is ignored,
    // and the picture is refused if pixels are then still missing.
    return 2 * int64_t{layout.width} * layout.height + 4 * int64_t{layout.height} + 1024;
}

} // namespace

// The order of the checks matters: each step relies on the ones before it, from the signature and
// header length through depth and size to the offsets. Sizes are held in 64 bits until the limits
// have passed, and only then narrowed to int.
BitmapLayout ReadBitmapLayout(std::span<const uint8_t> head, int64_t fileLength, std::string_view fileName) {
    const Fields fields{head};
    // 18 bytes are the least that hold the information header's length field, read next.
    if (fileLength < FileHeaderLength + 4 || head.size() < 2 || head[0] != 'B' || head[1] != 'M')
        Refuse(fileName, "not a bitmap file");
    const int64_t infoLength = fields.u32(14);
    if (infoLength != 12 && infoLength != 40 && infoLength != 52 && infoLength != 56 && infoLength != 108 &&
        infoLength != 124)
        Refuse(fileName, "the bitmap's information header of " + std::to_string(infoLength) +
                             " bytes is of no kind this reader knows");
    if (fileLength < FileHeaderLength + infoLength)
        Refuse(fileName, "the file ends after " + std::to_string(fileLength) + " bytes, inside its " +
                             std::to_string(infoLength) + "-byte information header");

    BitmapLayout layout;
    int64_t width = 0;
    int64_t signedHeight = 0;
    if (infoLength == 12) { // the oldest header: 16-bit sizes, rows always bottom-up
        width = fields.u16(18);
        signedHeight = fields.u16(20);
        layout.bitsPerPixel = static_cast<int>(fields.u16(24));
    } else {
        // The signed casts make a negative height visible, which marks top-down rows; a negative
        // width is refused below.
        width = static_cast<int32_t>(fields.u32(18));
        signedHeight = static_cast<int32_t>(fields.u32(22));
        layout.bitsPerPixel = static_cast<int>(fields.u16(28));
        layout.compression = fields.u32(30);
    }
    const int bits = layout.bitsPerPixel;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        Refuse(fileName, "a bitmap of " + std::to_string(bits) + " bits per pixel cannot be read");
    const uint32_t compression = layout.compression;
    const bool fitsDepth = compression == 0 || (compression == 1 && bits == 8) ||
                           (compression == 2 && bits == 4) ||
                           ((compression == 3 || compression == 6) && (bits == 16 || bits == 32));
    if (!fitsDepth)
        Refuse(fileName, "the bitmap's compression " + std::to_string(compression) + " at " +
                             std::to_string(bits) + " bits per pixel cannot be read");
    if (width <= 0)
        Refuse(fileName, "the width " + std::to_string(width) + " is not a positive number of pixels");
    if (signedHeight == 0)
        Refuse(fileName, "the height is 0");
    layout.topDown = signedHeight < 0;
    if (layout.topDown && (compression == 1 || compression == 2))
        Refuse(fileName, "a compressed bitmap cannot store its rows top-down");
    // Negating in 64 bits keeps even the lowest 32-bit height from overflowing.
    const int64_t height = layout.topDown ? -signedHeight : signedHeight;
    if (width > MaxImageSide || height > MaxImageSide || width * height > MaxSurfacePixels)
        Refuse(fileName, "the bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels is larger than a picture can be");
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);

    layout.pixelOffset = fields.u32(10);
    if (layout.pixelOffset < FileHeaderLength + infoLength)
        Refuse(fileName,
               "the pixel data offset " + std::to_string(layout.pixelOffset) + " lies inside the headers");
    if (layout.indexed()) {
        // The colours used field counts the table's entries; 0 (or more than the depth
        // can name) means all of them.
        const int64_t depthColours = int64_t{1} << bits;
        const int64_t used = infoLength == 12 ? 0 : fields.u32(46);
        layout.colourEntryBytes = infoLength == 12 ? 3 : 4;
        layout.colourTableOffset = FileHeaderLength + infoLength;
        // Whole entries that fit between the headers and the pixel data or the file's end. With a
        // 40-byte header the table starts at 54, so pixel data at 118 leaves (118 - 54) / 4 = 16
        // entries. The checks above keep this from going negative; 0 gives an empty table.
        const int64_t room =
            (std::min(layout.pixelOffset, fileLength) - layout.colourTableOffset) / layout.colourEntryBytes;
        layout.colourCount =
            static_cast<int>(std::min({used == 0 || used > depthColours ? depthColours : used, room}));
    }
    if (layout.pixelOffset >= fileLength)
        Refuse(fileName, "the pixel data offset " + std::to_string(layout.pixelOffset) +
                             " lies past the end of the file (" + std::to_string(fileLength) + " bytes)");
    if (compression == 1 || compression == 2) {
        // How much of this the codes really use is known only by decoding them, so the rest of the
        // file is taken.
        layout.pixelBytes = fileLength - layout.pixelOffset;
        return layout;
    }
    // The last row counts without padding: 3 rows of 5 pixels at 8 bits need 8 * 2 + 5 = 21 bytes.
    layout.pixelBytes = RowStride(layout) * (height - 1) + (width * bits + 7) / 8;
    if (layout.pixelOffset + layout.pixelBytes > fileLength)
        Refuse(fileName, "the file ends after " + std::to_string(fileLength) + " bytes, but its " +
                             std::to_string(height) + " rows of " + std::to_string(width) + " pixels need " +
                             std::to_string(layout.pixelBytes) + " bytes from byte " +
                             std::to_string(layout.pixelOffset));
    return layout;
}

IndexedBitmap DecodeIndexedBitmap(std::span<const uint8_t> fileBytes, std::string_view fileName) {
    const BitmapLayout layout =
        ReadBitmapLayout(fileBytes.first(std::min(fileBytes.size(), BitmapHeadLength)),
                         static_cast<int64_t>(fileBytes.size()), fileName);
    const auto readable = std::min(layout.pixelBytes, CompressedReadLimit(layout));
    IndexedBitmap bitmap = DecodeRows(
        layout, fileBytes.subspan(static_cast<size_t>(layout.pixelOffset), static_cast<size_t>(readable)),
        fileName);
    // The span runs on to the end of the file, but only colourCount entries are read, a number
    // already limited to what the file holds.
    bitmap.colours = ColourTable(layout, fileBytes.subspan(static_cast<size_t>(layout.colourTableOffset)));
    return bitmap;
}

IndexedBitmap ReadIndexedBitmap(const std::filesystem::path& path,
                                const std::function<void(int width, int height)>& sized) {
    const std::string fileName = path.filename().string();
    const FileChannel file = OpenOrdinaryFile(path);
    const int64_t fileLength = file.length();
    std::vector<uint8_t> head(static_cast<size_t>(std::min<int64_t>(fileLength, BitmapHeadLength)));
    // Positions given to readInto start at 1, while the layout's offsets start at 0, hence the + 1
    // in the reads below.
    file.readInto(1, head);
    const BitmapLayout layout = ReadBitmapLayout(head, fileLength, fileName);
    if (!layout.indexed())
        Refuse(fileName, "the bitmap has " + std::to_string(layout.bitsPerPixel) +
                             " bits per pixel and no palette indexes");
    // Called once the layout is known to be indexed and before the pixel buffers are allocated, so
    // a refusal costs no more than reading the headers.
    if (sized)
        sized(layout.width, layout.height);
    std::vector<uint8_t> pixelData(
        static_cast<size_t>(std::min(layout.pixelBytes, CompressedReadLimit(layout))));
    file.readInto(layout.pixelOffset + 1, pixelData);
    IndexedBitmap bitmap = DecodeRows(layout, pixelData, fileName);
    std::vector<uint8_t> table(static_cast<size_t>(layout.colourCount * layout.colourEntryBytes));
    file.readInto(layout.colourTableOffset + 1, table);
    bitmap.colours = ColourTable(layout, table);
    return bitmap;
}

} // namespace dat
