// Feeds arbitrary bytes to the bitmap reader, from memory and as a file, and sends what
// it reads through the palette matching and the row encoding of the import.
#include "FuzzSupport.h"

#include "archive/Format.h"
#include "bitmap/BitmapImport.h"
#include "bitmap/BitmapReader.h"
#include "bitmap/BitmapRowEncoder.h"
#include "bitmap/PaletteMatcher.h"
#include "host/DatError.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <unistd.h>

namespace {

using dat::fuzz::Check;

const dat::Palette& FuzzPalette() {
    static const dat::Palette palette = [] {
        dat::Palette colours;
        // The casts wrap modulo 256, so entry 7 is {3, 77, 248}, since 7 * 37 is 259. The third
        // component differs for each i, so no two entries are equal at this point.
        for (int i = 0; i < 256; ++i)
            colours[i] = {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 11),
                          static_cast<uint8_t>(255 - i)};
        // Colour {232, 152, 55} now sits at both 9 and 200, so the matchers compared below must
        // also agree on which of two equal entries they return.
        colours[9] = colours[200]; // a colour twice
        return colours;
    }();
    return palette;
}

// The message a refusal gives, or nothing when the bytes were read.
std::optional<std::string> Refusal(const auto& read, dat::Bitmap24& bitmap) {
    // Only the two refusal types are turned into text; an exception of another type escapes and
    // ends the run as a crash. bitmap is assigned only when read() succeeds.
    try {
        bitmap = read();
        return std::nullopt;
    } catch (const dat::BitDepthError& error) {
        return std::string("depth:") + error.what();
    } catch (const dat::DatError& error) {
        return std::string(error.what());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dat::Bitmap24 fromMemory;
    const auto memoryRefusal = Refusal(
        [&] {
            return dat::ParseBitmap24({data, size}, "fuzz.bmp");
        },
        fromMemory);

    // The same bytes are read again through a path, so that the memory reader and the file reader
    // can be checked against each other.
    const std::string path = dat::fuzz::InputAsFile(data, size);
    dat::Bitmap24 fromFile;
    const auto fileRefusal = Refusal([&] { return dat::ReadBitmap24(path); }, fromFile);
    // Only the fact of a refusal is compared, not its text, as the two reads are given different
    // file names.
    Check(memoryRefusal.has_value() == fileRefusal.has_value());
    if (memoryRefusal)
        return 0;

    Check(fromMemory.pixels == fromFile.pixels);
    Check(fromMemory.width > 0 && fromMemory.height > 0);
    Check(int64_t{fromMemory.width} * fromMemory.height <= dat::MaxSurfacePixels);
    Check(fromMemory.pixels.size() ==
          static_cast<size_t>(fromMemory.width) * static_cast<size_t>(fromMemory.height));

    // The import's own road gives the plain walk's index for every pixel.
    const dat::MatchedBitmap matched = dat::ReadAndMatchBitmap(path, FuzzPalette());
    Check(matched.width == fromMemory.width && matched.height == fromMemory.height);
    // Caps the comparison at the first 1024 pixels, so a large bitmap does not cost a plain
    // palette walk for each of its pixels.
    const size_t checked = std::min<size_t>(fromMemory.pixels.size(), 1024);
    for (size_t i = 0; i < checked; ++i) {
        const dat::Rgb& c = fromMemory.pixels[i];
        Check(matched.indexes[i] == dat::MatchPaletteIndexPlain(FuzzPalette(), c[0], c[1], c[2]));
    }
    const std::span<const uint8_t> indexes(matched.indexes);
    // At most 64 rows are encoded, each from a view into the matched indexes: with a width of 5,
    // row 2 starts at index 10.
    for (int y = 0; y < fromMemory.height && y < 64; ++y) {
        const std::string record = dat::EncodeBitmapRow(
            indexes.subspan(static_cast<size_t>(y) * static_cast<size_t>(fromMemory.width),
                            static_cast<size_t>(fromMemory.width)));
        Check(record.size() >= 4);
        // The first two bytes give the length of the whole record, themselves included, high byte
        // first: 1 and 44 mean 300 bytes. The casts to uint8_t are needed because char may be
        // signed, which would make bytes above 127 negative.
        Check(static_cast<size_t>(static_cast<uint8_t>(record[0]) * 256 + static_cast<uint8_t>(record[1])) ==
              record.size());
    }
    return 0;
}
