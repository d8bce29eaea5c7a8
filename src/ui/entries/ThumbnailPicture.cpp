/*
 * Draws one chunk as a small square picture by picking a single source pixel for each thumbnail
 * pixel. The header is checked for size before anything is decoded, then the decoded indices are
 * turned into colours row by row, inside a centred rectangle that keeps clear margins.
 */
#include "ui/entries/ThumbnailPicture.h"

#include "archive/Format.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/ThumbnailFit.h"
#include "image/ZoomedRender.h"

#include <algorithm>
#include <array>

namespace dat {

namespace {

// Squares of the checkerboard, in thumbnail pixels, and its two greys.
constexpr int CheckerSquare = 4;
constexpr QRgb CheckerLight = 0xFFFFFFFF;
constexpr QRgb CheckerDark = 0xFFC8C8C8;

} // namespace

QImage RenderThumbnail(std::span<const uint8_t> chunk, const Palette& colours,
                       std::optional<int> transparentIndex, int side) {
    std::array<uint8_t, ImageHeaderLength> headerBytes{};
    // A chunk shorter than the header leaves the rest of the array zero instead of being read past
    // its end.
    std::copy_n(chunk.begin(), std::min(chunk.size(), headerBytes.size()), headerBytes.begin());
    const ImageHeader header = ParseImageHeader(headerBytes);
    const int64_t pixelCount = int64_t{header.width} * header.height;
    const ThumbnailSize fit = FitWithin(header.width, header.height, side);
    if (pixelCount == 0 || pixelCount > MaxThumbnailPixels || fit.width == 0)
        return {};

    const DecodedImage decoded = DecodeImageBytes(chunk);
    const PixelGrid& pixels = decoded.pixels;
    QImage picture(side, side, QImage::Format_ARGB32);
    // A new QImage is uninitialised, and the loops below never write the margins.
    picture.fill(Qt::transparent);
    const int left = (side - fit.width) / 2;
    // A fit of 48 x 24 in a side of 48 gives left 0 and top 12.
    const int top = (side - fit.height) / 2;
    for (int y = 0; y < fit.height; ++y) {
        const int pictureY = ThumbnailSourceCell(y, fit.height, pixels.height());
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(top + y)) + left;
        for (int x = 0; x < fit.width; ++x) {
            const int pictureX = ThumbnailSourceCell(x, fit.width, pixels.width());
            // The reached flags are addressed by a row-major offset from 0, while the grid's at()
            // is given coordinates that start at 1.
            const size_t at = static_cast<size_t>(pictureY) * static_cast<size_t>(pixels.width()) + pictureX;
            const uint8_t index = pixels.at(pictureX + 1, pictureY + 1);
            if (!decoded.reached.empty() && decoded.reached[at] == 0)
                row[x] = ViewBackgroundArgb;
            else if (transparentIndex && index == *transparentIndex)
                row[x] = ((x / CheckerSquare + y / CheckerSquare) % 2) == 0 ? CheckerLight : CheckerDark;
            else
                row[x] = ArgbColour(colours[index]);
        }
    }
    return picture;
}

} // namespace dat
