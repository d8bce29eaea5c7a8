// Picking the current colour from the primary view or from the palette grid.
#include "ui/MainWindow.h"

#include "host/NumberText.h"
#include "ui/widgets/PictureSurface.h"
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

void MainWindow::onPrimaryViewPress(int, double x, double y) {
    const PixelGrid& pixels = document_.picture(EditorDocument::View::Primary);
    if (!pixels.decoded())
        return;
    const double cell = controls_.primaryView->cellSize(zoom_);
    double column = std::floor(x / cell) + 1;
    double row = std::floor(y / cell) + 1;
    if (column < 1 || row < 1 || column > pixels.width() || row > pixels.height())
        return;
    int colourIndex = pixels.at(static_cast<int>(column), static_cast<int>(row));
    controls_.colourNumberBox->setText(numberText(colourIndex));
    document_.setShownPalette(static_cast<int16_t>(pixels.paletteNumber()));
    showPickedColour(colourIndex);
    drawPaletteGrid();
}

void MainWindow::onPaletteGridPress(int, double x, double y) {
    const PixelGrid& pixels = document_.picture(EditorDocument::View::Primary);
    if (!pixels.decoded())
        return;
    if (x < 0 || y < 0)
        return;
    int column = static_cast<int>(std::floor(x / GridCell));
    int row = static_cast<int>(std::floor(y / GridCell));
    if (column >= GridColumns || row >= GridColumns)
        return; // outside the 16 x 16 cells
    int colourIndex = column + GridColumns * row;
    controls_.colourNumberBox->setText(numberText(colourIndex));
    document_.setShownPalette(static_cast<int16_t>(pixels.paletteNumber()));
    showPickedColour(colourIndex);
    if (gridPalette_ != document_.shownPalette())
        drawPaletteGrid(); // it showed the secondary picture's palette, from the eyedropper
}

// The colour's components in the three boxes and its swatch.
void MainWindow::showPickedColour(int colourIndex) {
    controls_.colourSwatch->clear();
    const Rgb& rgb =
        PaletteColours(document_.tables(), document_.shownPalette())[static_cast<size_t>(colourIndex)];
    controls_.redBox->setText(numberText(rgb[0]));
    controls_.greenBox->setText(numberText(rgb[1]));
    controls_.blueBox->setText(numberText(rgb[2]));
    const uint32_t colour = colourValue(rgb);
    for (int px = SwatchFirst; px <= SwatchLast; ++px)
        for (int py = SwatchFirst; py <= SwatchLast; ++py)
            controls_.colourSwatch->setPixel(px, py, colour);
}

// The 256 colours of the palette shown last as 16 rows of 16 touching 9 x 9 cells.
void MainWindow::drawPaletteGrid(std::optional<int16_t> palette) {
    paletteGridShown_ = true;
    gridPalette_ = palette.value_or(document_.shownPalette());
    controls_.paletteGrid->clear();
    const Palette& colours = PaletteColours(document_.tables(), gridPalette_);
    QImage& grid = controls_.paletteGrid->image();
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
    if (currentColour_) {
        // The current colour's cell framed black outside and white inside its edge, its
        // middle left as it is.
        const int left = GridCell * (*currentColour_ % GridColumns);
        const int top = GridCell * (*currentColour_ / GridColumns);
        for (int ring = 0; ring < 2; ++ring) {
            const QRgb frame = ring == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            const int first = ring;
            const int last = GridCell - 1 - ring;
            for (int i = first; i <= last; ++i) {
                for (QPoint at : {QPoint(left + i, top + first), QPoint(left + i, top + last),
                                  QPoint(left + first, top + i), QPoint(left + last, top + i)})
                    if (grid.rect().contains(at))
                        grid.setPixel(at, frame);
            }
        }
    }
    controls_.paletteGrid->update();
}

} // namespace dat
