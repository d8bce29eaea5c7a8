/*
 * Shows the state of a PictureSelection on screen. Its changed signal names a view; show gives
 * that view its frame and floating cells, then updates the size label. Selections are not stored
 * here but read afresh each time, along with the palette and the background index. A palette
 * change resends just the floating cells, as it alters neither frame nor size.
 */
#include "ui/SelectionDisplay.h"

#include "image/ZoomedRender.h"
#include "ui/IndexedView.h"
#include "ui/PictureSelection.h"
#include "ui/views/PictureView.h"

#include <QImage>
#include <QLabel>
#include <QStatusBar>

namespace dat {

SelectionDisplay::SelectionDisplay(EditorDocument& document, PictureSelection& selection,
                                   PictureView& primary, PictureView& secondary, QStatusBar& bar,
                                   std::function<uint8_t()> background, QObject* parent)
    : QObject(parent), document_(document), selection_(selection), primary_(primary), secondary_(secondary),
      background_(std::move(background)), sizeLabel_(new QLabel(&bar)) {
    sizeLabel_->setObjectName("selectionSizeLabel");
    sizeLabel_->setMinimumWidth(sizeLabel_->fontMetrics().horizontalAdvance("selection 99999 x 99999") + 8);
    bar.addPermanentWidget(sizeLabel_);
    connect(&selection_, &PictureSelection::changed, this, &SelectionDisplay::show);
    // Floating cells are drawn in their picture's colours.
    connect(&document_, &EditorDocument::paletteColoursChanged, this, [this] {
        showFloating(View::Primary);
        showFloating(View::Secondary);
    });
}

void SelectionDisplay::show(View view) {
    viewOf(view).showSelection(selection_.selectedCells(view));
    showFloating(view);
    showSize(view);
}

void SelectionDisplay::showFloating(View view) {
    const auto& floating = selection_.floating(view);
    if (!floating) {
        // The view is told even when nothing floats, so that cells it drew before do not stay.
        viewOf(view).showFloating({}, {}, {}, {});
        return;
    }
    const Palette& palette = PaletteColours(document_.tables(), document_.picture(view).paletteNumber());
    // Pasted cells were lifted from nowhere, so the view gets a null rectangle and has no place to
    // fill with the background colour.
    viewOf(view).showFloating(IndexedCells(floating->cells, palette), floating->at,
                              floating->liftedFrom.value_or(QRect()),
                              QColor::fromRgb(ArgbColour(palette[background_()])));
}

void SelectionDisplay::showSize(View changed) {
    // The view just changed, else the other one's, else none.
    std::optional<QRect> cells = selection_.selectedCells(changed);
    // If the secondary selection is cleared while 12 x 8 cells are selected in the primary view,
    // the label goes on to "selection 12 x 8".
    if (!cells)
        cells = selection_.selectedCells(changed == View::Primary ? View::Secondary : View::Primary);
    sizeLabel_->setText(cells ? QString("selection %1 x %2").arg(cells->width()).arg(cells->height())
                              : QString());
}

} // namespace dat
