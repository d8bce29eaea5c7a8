#include "exchange/PictureImport.h"

#include "bitmap/BitmapImport.h"
#include "bitmap/PictureFile.h"

namespace dat {

ImportedPicture ReadPictureForImport(const std::filesystem::path& path,
                                     const std::function<Palette()>& palette,
                                     const std::function<void(int width, int height)>& sized,
                                     const PictureImportOptions& options, PaletteMatcher* matcher) {
    PictureReadOptions reading;
    reading.transparentIndex = options.transparentIndex;
    reading.keepIndexes = options.keepIndexes;
    reading.sized = sized;
    reading.matcher = matcher;
    PictureIndexes picture = ReadPictureIndexes(path, palette(), reading);
    const bool matched = picture.origin != PictureOrigin::PaletteIndexes;
    const bool bitmap24 = picture.origin == PictureOrigin::Bitmap24;
    std::string colourNote = IndexMatchNote(path, picture);
    return {picture.width, picture.height, std::move(picture.indexes),
            matched,       bitmap24,       std::move(colourNote)};
}

PixelGrid GridOfPicture(const ImportedPicture& picture) {
    return GridOfPicture(ImportedPicture(picture));
}

PixelGrid GridOfPicture(ImportedPicture&& picture) {
    // The indexes are laid out as the grid holds its cells: taken over, not copied.
    PixelGrid grid(picture.width, picture.height, 0, std::move(picture.indexes));
    grid.markDecoded();
    return grid;
}

std::string ImportedRows(const ImportedPicture& picture) {
    // A 24-bit BMP is encoded as "Replace Image with bmp" encodes it; every other picture
    // as "Save Image" does, so that an exported picture brought back unchanged gives the
    // archive's bytes back (Qt writes a palette of 256 greys as a greyscale PNG, which
    // comes back through colour matching).
    if (!picture.bitmap24)
        return {};
    return EncodeBitmapRows(picture.indexes, picture.width, picture.height);
}

} // namespace dat
