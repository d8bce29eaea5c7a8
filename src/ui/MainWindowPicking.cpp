// Picking the current colour from the primary view or from the palette grid, and the
// colour box, swatch, value boxes and grid that show it.
#include "ui/MainWindow.h"

#include "host/NumberText.h"
#include "image/ZoomedRender.h"
#include "ui/views/PictureCanvas.h"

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

// The colour a number text names: its fraction dropped; none outside the palette's 0..255.
std::optional<uint8_t> ColourNumber(const QString& text) {
    const double value = std::trunc(ReadNumber(text.toStdString()));
    if (!(value >= 0 && value <= 255))
        return std::nullopt;
    return static_cast<uint8_t>(value);
}

} // namespace

void MainWindow::connectCurrentColour() {
    // The colour box is where a colour number is typed or a picked one shown.
    QLineEdit* box = controls_.colourNumberBox;
    currentColour_.setIndex(ColourNumber(box->text()));
    connect(box, &QLineEdit::textChanged, this, [this](const QString& text) {
        currentColour_.setIndex(ColourNumber(text));
        if (paletteGridShown_)
            drawPaletteGrid(); // also when only the text changed: an empty box shows no swatch
    });
    connect(&currentColour_, &CurrentColour::changed, this, [this] {
        if (paletteGridShown_)
            drawPaletteGrid(); // the mark moves, or another palette comes
    });
    connect(&currentColour_, &CurrentColour::picked, this, [this] {
        if (const std::optional<uint8_t> index = currentColour_.index())
            controls_.colourNumberBox->setText(numberText(*index));
        drawPaletteGrid(); // a pick shows the grid, also the first time
    });
}

void MainWindow::onPrimaryCellPressed(const CellEvent& event) {
    if (primaryPressSelects())
        return;
    currentColour_.pickFrom(document_.picture(EditorDocument::View::Primary), event.cell);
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
    // The grid may have shown the secondary picture's palette, from the eyedropper.
    currentColour_.pick(static_cast<uint8_t>(column + GridColumns * row),
                        static_cast<int16_t>(pixels.paletteNumber()));
}

// The colour's components in the three boxes and its swatch, in the current colour's
// palette; empty boxes and a bare swatch for none.
void MainWindow::showPickedColour(std::optional<int> colourIndex) {
    controls_.colourSwatch->clear();
    if (!colourIndex || *colourIndex < 0 || *colourIndex > 255) {
        for (QLineEdit* box : {controls_.redBox, controls_.greenBox, controls_.blueBox})
            box->clear();
        return;
    }
    const Rgb& rgb =
        PaletteColours(document_.tables(), currentColour_.palette())[static_cast<size_t>(*colourIndex)];
    controls_.redBox->setText(numberText(rgb[0]));
    controls_.greenBox->setText(numberText(rgb[1]));
    controls_.blueBox->setText(numberText(rgb[2]));
    const uint32_t colour = colourValue(rgb);
    for (int px = SwatchFirst; px <= SwatchLast; ++px)
        for (int py = SwatchFirst; py <= SwatchLast; ++py)
            controls_.colourSwatch->setPixel(px, py, colour);
}

// The 256 colours of the current colour's palette as 16 rows of 16 touching 9 x 9 cells.
void MainWindow::drawPaletteGrid() {
    paletteGridShown_ = true;
    controls_.paletteGrid->clear();
    const Palette& colours = PaletteColours(document_.tables(), currentColour_.palette());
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
    const std::optional<uint8_t> current = currentColour_.index();
    if (current) {
        // The current colour's cell framed black outside and white inside its edge, its
        // middle left as it is.
        const int left = GridCell * (*current % GridColumns);
        const int top = GridCell * (*current / GridColumns);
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
    // Whichever palette the grid now shows, the swatch and the values show the current
    // colour in it; nothing until a colour is picked or typed.
    std::optional<int> shown;
    if (current && !controls_.colourNumberBox->text().isEmpty())
        shown = *current;
    showPickedColour(shown);
}

} // namespace dat
