#pragma once

#include "archive/Document.h"
#include "archive/PixelGrid.h"

#include <QImage>
#include <QList>

#include <cstdint>
#include <span>

namespace dat {

// The palette as a colour table of opaque colours.
QList<QRgb> ColourTable(const Palette& palette);

// The picture's cells as an 8-bit indexed image, one byte a pixel, with palette as its
// colour table; null for a picture without pixels.
QImage IndexedCells(const PixelGrid& pixels, const Palette& palette);

// Where no code reached a pixel (reached byte 0): non-zero bytes of a grey image of the
// picture's size; null when every pixel was reached.
QImage UnreachedCells(const PixelGrid& pixels, std::span<const uint8_t> reached);

} // namespace dat
