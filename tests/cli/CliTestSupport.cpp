/*
 * Makes the inputs that the command tests give to dat-tool and reads back what it leaves behind.
 * DecodedIndexes opens the archive anew on each call, so it sees what a command has just written.
 * ArgbOf puts palette colours into the form QImage gives, so the two can be compared directly.
 */
#include "CliTestSupport.h"

#include "archive/IndexLoader.h"
#include "image/ImageDecoder.h"

namespace dat::test {

ArchiveBuilder SmallArchive() {
    ArchiveBuilder archive;
    // A row is a two-byte length that counts itself, then codes: 3, 5 repeats index 5 three times,
    // and 0x82 (128 + 2) is followed by two indexes as they are.
    archive.palette("p000", RampPalette())
        .image("u000", "p000", 3, 2, Bytes({0, 4, 3, 5}) + Bytes({0, 5, 0x82, 7, 8}))
        .palette("p001", SecondPalette())
        .image("u001", "p001", 2, 2, Bytes({0, 4, 2, 9}) + Bytes({0, 4, 2, 10}));
    return archive;
}

uint32_t ArgbOf(const Palette& palette, int c) {
    const Rgb& rgb = palette[static_cast<size_t>(c)];
    return 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

std::string BitmapOfDepth(int width, int height, int bitsPerPixel) {
    auto little32 = [](uint32_t v) {
        return Bytes({int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255), int(v >> 24)});
    };
    auto little16 = [](uint32_t v) { return Bytes({int(v & 255), int(v >> 8 & 255)}); };
    // Rows are padded to four bytes: 3 pixels of 24 bits take 9 bytes and are stored in 12.
    const uint32_t rowBytes =
        (static_cast<uint32_t>(width) * static_cast<uint32_t>(bitsPerPixel) / 8 + 3) / 4 * 4;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(height);
    std::string file = "BM" + little32(54 + pixelBytes) + little32(0) + little32(54);
    file += little32(40) + little32(static_cast<uint32_t>(width)) + little32(static_cast<uint32_t>(height));
    file += little16(1) + little16(static_cast<uint32_t>(bitsPerPixel)) + little32(0) + little32(pixelBytes);
    file += little32(2835) + little32(2835) + little32(0) + little32(0);
    return file + std::string(pixelBytes, '\0');
}

std::vector<int> DecodedIndexes(const std::filesystem::path& path, int entry) {
    FileChannel channel;
    channel.openExisting(path);
    Document doc;
    LoadIndex(doc, channel);
    // Entries are counted from 1 by the caller but from 0 in the table; pixels.at counts from 1.
    DecodedImage image = DecodeImage(channel, doc.IndexTable[static_cast<size_t>(entry - 1)].offset);
    std::vector<int> indexes;
    for (int y = 1; y <= image.pixels.height(); ++y)
        for (int x = 1; x <= image.pixels.width(); ++x)
            indexes.push_back(image.pixels.at(x, y));
    return indexes;
}

} // namespace dat::test
