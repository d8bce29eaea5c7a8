// Picking the current colour from the primary view or from the palette grid.
#include "ui/Form1.h"

#include "host/NumberText.h"
#include "host/qt/PictureSurface.h"
#include "image/ZoomedRender.h"

#include <QLineEdit>

#include <cmath>

namespace dat {

namespace {

constexpr int GridCell = 9;     // pixels a side of one palette grid cell
constexpr int GridColumns = 16; // and rows
constexpr int SwatchFirst = 1;  // the swatch covers pixels 1..18 both ways
constexpr int SwatchLast = 18;

uint32_t colourValue(const Rgb& rgb) {
    return uint32_t{rgb[0]} + 256u * rgb[1] + 65536u * rgb[2];
}

QString numberText(int value) {
    return QString::fromStdString(NumberText(value));
}

} // namespace

void Form1::onPicture1Press(int, double x, double y) {
    const PixelGrid& pixels = doc_.PrimaryPixels;
    if (!pixels.decoded())
        return;
    const int zoom = doc_.Zoom;
    double column = std::floor(x / zoom) + 1;
    double row = std::floor(y / zoom) + 1;
    if (column < 1 || row < 1 || column > pixels.width() || row > pixels.height())
        return;
    int colourIndex = pixels.at(static_cast<int>(column), static_cast<int>(row));
    Text3->setText(numberText(colourIndex));
    doc_.PrimaryPalette = static_cast<int16_t>(pixels.paletteNumber());
    showPickedColour(colourIndex);
    drawPaletteGrid();
}

void Form1::onPicture4Press(int, double x, double y) {
    if (!doc_.PrimaryPixels.decoded())
        return;
    if (x < 0 || y < 0)
        return;
    int column = static_cast<int>(std::floor(x / GridCell));
    int row = static_cast<int>(std::floor(y / GridCell));
    if (column >= GridColumns || row >= GridColumns)
        return; // outside the 16 x 16 cells
    int colourIndex = column + GridColumns * row;
    Text3->setText(numberText(colourIndex));
    doc_.PrimaryPalette = static_cast<int16_t>(doc_.PrimaryPixels.paletteNumber());
    showPickedColour(colourIndex);
}

// The colour's components in the three boxes and its swatch in Picture3.
void Form1::showPickedColour(int colourIndex) {
    Picture3->clear();
    const Rgb& rgb = PaletteColours(doc_, doc_.PrimaryPalette)[static_cast<size_t>(colourIndex)];
    Text15->setText(numberText(rgb[0]));
    Text16->setText(numberText(rgb[1]));
    Text17->setText(numberText(rgb[2]));
    const uint32_t colour = colourValue(rgb);
    for (int px = SwatchFirst; px <= SwatchLast; ++px)
        for (int py = SwatchFirst; py <= SwatchLast; ++py)
            Picture3->setPixel(px, py, colour);
}

// The 256 colours of PrimaryPalette as 16 rows of 16 touching 9 x 9 cells.
void Form1::drawPaletteGrid() {
    Picture4->clear();
    const Palette& colours = PaletteColours(doc_, doc_.PrimaryPalette);
    QImage& grid = Picture4->image();
    for (int k = 0; k < 256; ++k) {
        const Rgb& rgb = colours[static_cast<size_t>(k)];
        QRgb colour = qRgb(rgb[0], rgb[1], rgb[2]);
        int left = GridCell * (k % GridColumns);
        int top = GridCell * (k / GridColumns);
        for (int py = top; py < top + GridCell && py < grid.height(); ++py) {
            auto* line = reinterpret_cast<QRgb*>(grid.scanLine(py));
            for (int px = left; px < left + GridCell && px < grid.width(); ++px)
                line[px] = colour;
        }
    }
    Picture4->update();
}

} // namespace dat
