/*
 * Turns a decoded picture and its palette into Qt images: an 8-bit indexed image that keeps the
 * palette numbers as its pixels, and a grey mask of the pixels left unreached.
 */
#include "ui/IndexedView.h"

#include <algorithm>
#include <cstring>

namespace dat {

QList<QRgb> ColourTable(const Palette& palette) {
    QList<QRgb> table(256);
    for (size_t i = 0; i < 256; ++i)
        table[static_cast<qsizetype>(i)] = qRgb(palette[i][0], palette[i][1], palette[i][2]);
    return table;
}

QImage IndexedCells(const PixelGrid& pixels, const Palette& palette) {
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return {};
    QImage cells(pixels.width(), pixels.height(), QImage::Format_Indexed8);
    if (cells.isNull())
        return {};
    cells.setColorTable(ColourTable(palette));
    // PixelGrid counts rows from 1, QImage from 0. Rows are copied one at a time because QImage
    // pads each scan line to a multiple of 4 bytes: a width of 5 takes 8.
    for (int y = 1; y <= pixels.height(); ++y)
        std::memcpy(cells.scanLine(y - 1), pixels.row(y), static_cast<size_t>(pixels.width()));
    return cells;
}

// reached holds one byte a pixel, row by row: with width 5, x 2 of y 1 is reached[7]. Any other
// length gives a null image.
QImage UnreachedCells(const PixelGrid& pixels, std::span<const uint8_t> reached) {
    const size_t count = static_cast<size_t>(pixels.width()) * static_cast<size_t>(pixels.height());
    if (reached.size() != count || count == 0 ||
        std::all_of(reached.begin(), reached.end(), [](uint8_t byte) { return byte != 0; }))
        return {};
    QImage unreached(pixels.width(), pixels.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < pixels.height(); ++y) {
        uchar* line = unreached.scanLine(y);
        for (int x = 0; x < pixels.width(); ++x)
            line[x] = reached[static_cast<size_t>(y) * static_cast<size_t>(pixels.width()) +
                              static_cast<size_t>(x)] == 0
                          ? 255
                          : 0;
    }
    return unreached;
}

} // namespace dat
