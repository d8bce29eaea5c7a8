// Feeds arbitrary bytes to the palette file parser in each of its formats; whatever it
// accepts is 1 to 256 colours, and writing them back reads back the same.
#include "FuzzSupport.h"

#include "bitmap/PaletteFiles.h"
#include "host/DatError.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (dat::PaletteFileFormat format :
         {dat::PaletteFileFormat::Gimp, dat::PaletteFileFormat::Jasc, dat::PaletteFileFormat::Act}) {
        std::vector<dat::Rgb> colours;
        try {
            colours = dat::ParsePaletteFile(format, bytes, "fuzz");
        } catch (const dat::DatError&) {
            continue;
        }
        dat::fuzz::Check(!colours.empty() && colours.size() <= 256);
        dat::Palette palette{};
        std::copy(colours.begin(), colours.end(), palette.begin());
        const std::vector<dat::Rgb> again = dat::ParsePaletteFile(
            format, dat::WritePaletteFile(format, palette, bytes.substr(0, 16)), "fuzz");
        dat::fuzz::Check(std::equal(colours.begin(), colours.end(), again.begin()));
    }
    return 0;
}
