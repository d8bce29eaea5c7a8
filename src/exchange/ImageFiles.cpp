/*
 * Turns pixels held in memory into the bytes of a BMP or PNG file, and maps file extensions to
 * formats and back. True-colour BMPs go to the core's own 24-bit writer; the other pictures go
 * through the picture library, and one shared helper turns its failure into a DatError. A zoomed
 * index grid is first drawn at its final size and then encoded like a plain indexed picture.
 */
#include "exchange/ImageFiles.h"

#include "bitmap/BitmapWriter.h"
#include "bitmap/PictureLibrary.h"
#include "host/DatError.h"
#include "host/Folders.h"
#include "image/ZoomedRender.h"

#include <algorithm>
#include <array>

namespace dat {

namespace {

LibraryFormat LibraryFormatOf(PictureFormat format) {
    return format == PictureFormat::Png ? LibraryFormat::Png : LibraryFormat::Bmp;
}

// bytes and error are references because the encoder call that fills them is itself an argument of
// the same call; copies could be made before it had run.
std::string Encoded(bool encoded, std::string& bytes, const std::string& error) {
    if (!encoded)
        throw DatError("cannot encode the picture: " + error);
    // A reference is not moved from on its own, so without the move the whole file would be
    // copied.
    return std::move(bytes);
}

} // namespace

std::optional<PictureFormat> PictureFormatOf(const std::filesystem::path& path) {
    const std::string extension = LowerCaseExtension(path);
    if (extension == ".bmp")
        return PictureFormat::Bmp;
    if (extension == ".png")
        return PictureFormat::Png;
    return std::nullopt;
}

std::string_view ExtensionOf(PictureFormat format) {
    return format == PictureFormat::Png ? ".png" : ".bmp";
}

std::string EncodeColourPicture(PictureFormat format, int width, int height,
                                const std::vector<uint32_t>& argb) {
    if (format == PictureFormat::Bmp) // the 24-bit file "Replace Image with bmp" reads back
        return EncodeBitmap24File(width, height, argb.data(), width);
    std::string bytes;
    std::string error;
    return Encoded(
        ThePictureLibrary().encodeColour(LibraryFormatOf(format), width, height, argb.data(), bytes, error),
        bytes, error);
}

std::string EncodeIndexedPicture(PictureFormat format, int width, int height,
                                 const std::vector<uint8_t>& indexes, const Palette& palette) {
    std::array<uint32_t, 256> colours{};
    for (size_t c = 0; c < colours.size(); ++c)
        colours[c] = ArgbColour(palette[c]);
    std::string bytes;
    std::string error;
    return Encoded(ThePictureLibrary().encodeIndexed(LibraryFormatOf(format), width, height, indexes.data(),
                                                     colours, bytes, error),
                   bytes, error);
}

std::string EncodeIndexedGrid(PictureFormat format, const PixelGrid& pixels, const Palette& palette,
                              int zoom) {
    // Drawn through a palette whose colour c is c itself, the zoomed picture carries each
    // pixel's index in its low byte.
    Palette identity{};
    // Index 200 gets the colour 0, 0, 200, so a pixel drawn with it ends in the byte C8 and the
    // mask below gives 200 again.
    for (int c = 0; c < 256; ++c)
        identity[c] = {0, 0, static_cast<uint8_t>(c)};
    const std::vector<uint32_t> drawn = RenderZoomed(pixels, {}, identity, zoom, 0);
    std::vector<uint8_t> indexes(drawn.size());
    std::transform(drawn.begin(), drawn.end(), indexes.begin(),
                   [](uint32_t value) { return uint8_t(value & 0xFF); });
    return EncodeIndexedPicture(format, pixels.width() * zoom, pixels.height() * zoom, indexes, palette);
}

} // namespace dat
