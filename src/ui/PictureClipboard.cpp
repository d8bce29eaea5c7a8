/*
 * Turns picture cells into clipboard data and back. Copying stores two forms: the program's own,
 * and an ordinary image. Pasting tries the own form first and falls back to the image, which
 * CellsOfImage converts into indexes of the target palette.
 */
#include "ui/PictureClipboard.h"

#include "archive/Format.h"
#include "bitmap/PaletteFileIndexes.h"
#include "bitmap/PaletteMatcher.h"
#include "host/DatError.h"
#include "image/CopiedCells.h"
#include "ui/IndexedView.h"

#include <QImage>
#include <QMimeData>

#include <cstring>
#include <string>
#include <vector>

namespace dat {

std::unique_ptr<QMimeData> CopiedCellsMimeData(const PixelGrid& cells, const Palette& palette) {
    auto data = std::make_unique<QMimeData>();
    const std::string own = EncodeCopiedCells(cells, palette);
    data->setData(CopiedCellsMimeType, QByteArray(own.data(), static_cast<qsizetype>(own.size())));
    data->setImageData(IndexedCells(cells, palette));
    return data;
}

// Palette images keep their indexes as the starting point, while others are matched by colour
// alone; both end in one tightly packed buffer of a byte per cell.
PixelGrid CellsOfImage(const QImage& image, const Palette& palette, bool keepIndexes) {
    const int width = image.width();
    const int height = image.height();
    // The product is taken in 64 bits so that it cannot overflow, and the check comes before any
    // buffer is sized from the image.
    if (width > MaxImageSide || height > MaxImageSide || int64_t{width} * height > MaxSurfacePixels)
        throw DatError("the picture on the clipboard, " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels, is larger than a picture can be");
    const auto rowBytes = static_cast<size_t>(width);
    std::vector<uint8_t> indexes(rowBytes * static_cast<size_t>(height));
    const bool paletted = image.format() == QImage::Format_Indexed8 ||
                          image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
    if (paletted) {
        // One-bit images become one byte per pixel here, so the row copy below serves all three
        // formats.
        const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
        // Copied row by row because QImage pads its scan lines to 4 bytes: a picture 5 wide has
        // 8-byte lines, of which only 5 belong in the buffer.
        for (int y = 0; y < height; ++y)
            std::memcpy(indexes.data() + static_cast<size_t>(y) * rowBytes, indexed.constScanLine(y),
                        rowBytes);
        std::vector<Rgb> colours;
        for (const QRgb colour : indexed.colorTable())
            colours.push_back({static_cast<uint8_t>(qRed(colour)), static_cast<uint8_t>(qGreen(colour)),
                               static_cast<uint8_t>(qBlue(colour))});
        PutIndexesIntoPalette(indexes, colours, palette, keepIndexes);
    } else {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        std::vector<Rgb> pixels(indexes.size());
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x)] = {
                    static_cast<uint8_t>(qRed(line[x])), static_cast<uint8_t>(qGreen(line[x])),
                    static_cast<uint8_t>(qBlue(line[x]))};
        }
        PaletteMatcher(palette).MatchPixels(pixels, indexes.data());
    }
    PixelGrid cells(width, height, 0, std::move(indexes));
    cells.markDecoded();
    return cells;
}

// Own cells come back with their indexes untouched, so palette and keepIndexes matter only for an
// ordinary image.
std::optional<PixelGrid> PastedCells(const QMimeData& data, const Palette& palette, bool keepIndexes) {
    if (data.hasFormat(CopiedCellsMimeType)) {
        const QByteArray own = data.data(CopiedCellsMimeType);
        // Data of the own type that do not decode are not an error; the image form is tried next.
        if (std::optional<CopiedCells> copied =
                DecodeCopiedCells(std::string_view(own.constData(), static_cast<size_t>(own.size()))))
            return std::move(copied->cells);
    }
    if (!data.hasImage())
        return std::nullopt;
    const auto image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull())
        return std::nullopt;
    return CellsOfImage(image, palette, keepIndexes);
}

} // namespace dat
