/*
 * Builds the dock from a chooser, a grid, a swatch and a label and keeps them in step with the
 * document and the current colour. A change of palette goes through showPalette(), which sets
 * shownPalette_ before it refreshes the rest, since the colours, the frame and the swatch are
 * looked up by that member. The marks are separate: they come from the picture of markedView_,
 * whatever palette is shown.
 */
#include "ui/palette/PalettePanel.h"

#include "image/ZoomedRender.h"
#include "ui/CurrentColour.h"
#include "ui/palette/PaletteGridWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <bitset>

namespace dat {

namespace {

constexpr int SwatchSide = 20;

// One character a byte, with the length given, so a zero byte does not cut the text short.
QString byteText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

PalettePanel::PalettePanel(EditorDocument& document, CurrentColour& colour,
                           std::function<void(int, int)> editColour, QWidget* parent)
    : QWidget(parent), document_(document), colour_(colour), editColour_(std::move(editColour)),
      chooser_(new QComboBox(this)), grid_(new PaletteGridWidget(this)), swatch_(new QLabel(this)),
      valueLabel_(new QLabel(this)) {
    setObjectName("palettePanel");
    chooser_->setObjectName("paletteChooser");
    grid_->setObjectName("paletteGridWidget");
    swatch_->setObjectName("paletteSwatch");
    valueLabel_->setObjectName("paletteColourLabel");
    chooser_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    chooser_->setMinimumContentsLength(10);
    swatch_->setFixedSize(SwatchSide, SwatchSide);
    swatch_->setFrameStyle(QFrame::Box | QFrame::Plain);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(chooser_);
    layout->addWidget(grid_, 1);
    auto* below = new QHBoxLayout;
    below->addWidget(swatch_);
    below->addWidget(valueLabel_, 1);
    layout->addLayout(below);

    // activated comes from the user's choice and not from setCurrentIndex(), so following the
    // current colour does not lead back here.
    connect(chooser_, &QComboBox::activated, this,
            [this](int row) { showPalette(chooser_->itemData(row).toInt()); });
    connect(grid_, &PaletteGridWidget::cellClicked, this, [this](int index) {
        if (shownPalette_ >= 0)
            colour_.pick(static_cast<uint8_t>(index), static_cast<int16_t>(shownPalette_));
    });
    connect(grid_, &PaletteGridWidget::cellDoubleClicked, this, [this](int index) {
        if (shownPalette_ >= 0)
            editColour_(shownPalette_, index);
    });
    // The grid reports ranges even while no palette is shown; the signal then carries -1.
    connect(grid_, &PaletteGridWidget::rangeSelected, this,
            [this](int first, int last) { emit rangeSelected(shownPalette_, first, last); });
    connect(&colour_, &CurrentColour::changed, this, &PalettePanel::followCurrentColour);
    connect(&document_, &EditorDocument::archiveOpened, this, [this] {
        fillChooser();
        followCurrentColour();
    });
    // followCurrentColour() is not called here, so a palette chosen by hand stays the one shown
    // after a write.
    connect(&document_, &EditorDocument::archiveWritten, this, [this] {
        fillChooser(); // palettes may have come, gone or been renamed
        showColours();
        markUsedColours();
    });
    connect(&document_, &EditorDocument::paletteColoursChanged, this, [this](int palette) {
        if (palette == shownPalette_)
            showColours();
    });
    connect(&document_, &EditorDocument::pictureLoaded, this, [this](View view) {
        if (view == markedView_)
            markUsedColours();
    });
    connect(&document_, &EditorDocument::cellsChanged, this, [this](View view, const QRect&) {
        if (view == markedView_)
            markUsedColours();
    });
    // The signals tell only of later changes, so the present state is fetched once. The rows come
    // first, because showPalette() looks up its row among them.
    fillChooser();
    followCurrentColour();
}

void PalettePanel::setMarkedView(View view) {
    if (view == markedView_)
        return;
    markedView_ = view;
    markUsedColours();
}

std::optional<std::pair<int, int>> PalettePanel::selectedRange() const {
    return grid_->selectedRange();
}

void PalettePanel::fillChooser() {
    // The earlier blocking state is put back at the end rather than false, so a caller that had
    // blocked the chooser keeps it blocked.
    const bool blocked = chooser_->blockSignals(true);
    chooser_->clear();
    const Document& tables = document_.tables();
    // The name is filled in last, so a %1 within it stays plain text.
    for (int palette = 0; palette < tables.PaletteCount; ++palette)
        chooser_->addItem(
            QString("%1: %2").arg(palette).arg(byteText(tables.PaletteNames[static_cast<size_t>(palette)])),
            palette);
    // No row holds -1 or the number of a palette that is gone; findData() then returns -1 and
    // nothing is selected.
    chooser_->setCurrentIndex(chooser_->findData(shownPalette_));
    chooser_->blockSignals(blocked);
}

void PalettePanel::followCurrentColour() {
    const int palette = colour_.palette();
    showPalette(palette >= 0 && palette < document_.tables().PaletteCount ? palette : -1);
}

void PalettePanel::showPalette(int palette) {
    if (palette != shownPalette_)
        grid_->clearRange(); // a range is of the palette it was chosen in
    shownPalette_ = palette;
    const bool blocked = chooser_->blockSignals(true);
    chooser_->setCurrentIndex(chooser_->findData(palette));
    chooser_->blockSignals(blocked);
    showColours();
    markUsedColours();
}

// With no palette to show, the grid turns black. The frame and the swatch are refreshed as well,
// because the swatch takes its colour from the same palette.
void PalettePanel::showColours() {
    std::array<QRgb, 256> colours{};
    colours.fill(qRgb(0, 0, 0));
    if (shownPalette_ >= 0 && shownPalette_ < document_.tables().PaletteCount) {
        const Palette& palette = PaletteColours(document_.tables(), shownPalette_);
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = ArgbColour(palette[i]);
    }
    grid_->setColours(colours);
    showCurrentColour();
}

// Walks the whole picture on each call, which is why callers first check that the view concerned
// is the marked one. Rows are numbered from 1 up to and including height(), columns from 0. A
// picture that is not decoded leaves no marks.
void PalettePanel::markUsedColours() {
    std::bitset<256> used;
    const PixelGrid& picture = document_.picture(markedView_);
    if (picture.decoded())
        for (int y = 1; y <= picture.height(); ++y) {
            const uint8_t* row = picture.row(y);
            for (int x = 0; x < picture.width(); ++x)
                used.set(row[x]);
        }
    grid_->setUsed(used);
}

void PalettePanel::showCurrentColour() {
    const std::optional<uint8_t> index = colour_.index();
    // Only in the palette the colour belongs to: another one shown has no current colour.
    const bool shown = index && colour_.palette() == shownPalette_ && shownPalette_ >= 0;
    grid_->setCurrent(shown ? std::optional<int>(*index) : std::nullopt);
    if (!shown) {
        swatch_->setPixmap(QPixmap());
        valueLabel_->clear();
        return;
    }
    const Rgb& rgb = PaletteColours(document_.tables(), shownPalette_)[*index];
    QPixmap fill(SwatchSide, SwatchSide);
    fill.fill(QColor(rgb[0], rgb[1], rgb[2]));
    swatch_->setPixmap(fill);
    valueLabel_->setText(
        QString("%1: %2, %3, %4").arg(int{*index}).arg(int{rgb[0]}).arg(int{rgb[1]}).arg(int{rgb[2]}));
}

} // namespace dat
