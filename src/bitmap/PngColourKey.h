#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace dat {

class FileChannel;

// The colour key of a greyscale or truecolour PNG: its tRNS chunk names one colour, at the
// file's bit depth, whose pixels are transparent. (A palette PNG's tRNS gives its
// entries' alphas instead.) Qt drops the colour of keyed pixels, and garbles 16-bit
// truecolour rows that have a key, so such a file is read without its key and the key
// is applied here.
struct PngColourKey {
    int bitDepth = 8;
    bool grey = true;
    std::array<uint16_t, 3> colour{}; // red, green, blue (a grey level three times)

    // Whether a pixel of a file of up to 8 bits a sample, as 0xAARRGGBB, has the key colour.
    bool keys(uint32_t argb) const;
    // Whether a pixel of a 16-bit file, as red, green, blue and alpha of 16 bits, has it.
    bool keys(const uint16_t* rgba) const;
};

// The key of the PNG open on file, whose header chunk gives bitDepth and colourType: the
// tRNS chunk ahead of the first IDAT, for colour types 0 and 2. nullopt without one.
std::optional<PngColourKey> FindPngColourKey(const FileChannel& file, int bitDepth, uint8_t colourType);

// The bytes of a PNG file with its tRNS chunks left out: read so, every pixel has the
// colour the file stores for it.
std::string WithoutTransparencyChunks(const std::string& fileBytes);

} // namespace dat
