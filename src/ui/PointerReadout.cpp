/*
 * Keeps four permanent status bar labels in step with two picture views and their document. View
 * signals set the shared shown_ and pointerCell_, then rewrite the labels: showView writes zoom
 * and size and ends in showPointer, which writes or clears the cell and colour texts. Document
 * signals run through the same two methods, so a change under a still pointer shows as well.
 */
#include "ui/PointerReadout.h"

#include "image/ZoomedRender.h"
#include "ui/views/PictureView.h"

#include <QLabel>
#include <QStatusBar>

namespace dat {

namespace {

// widest: the longest text the label shows, which it keeps room for, so that the bar
// neither squeezes nor jumps as the pointer moves.
QLabel* AddPermanentLabel(QStatusBar& bar, const char* objectName, const QString& widest) {
    auto* label = new QLabel(&bar);
    label->setObjectName(objectName);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 8);
    bar.addPermanentWidget(label);
    return label;
}

} // namespace

PointerReadout::PointerReadout(QStatusBar& bar, EditorDocument& document, PictureView& primary,
                               PictureView& secondary)
    : QObject(&bar), document_(document),
      cellLabel_(AddPermanentLabel(bar, "pointerCellLabel", "9999, 9999")),
      colourLabel_(AddPermanentLabel(bar, "pointerColourLabel", "255: RGB 255, 255, 255")),
      zoomLabel_(AddPermanentLabel(bar, "viewZoomLabel", "64x")),
      sizeLabel_(AddPermanentLabel(bar, "pictureSizeLabel", "9999 x 9999")) {
    follow(primary);
    follow(secondary);
    connect(&document_, &EditorDocument::pictureLoaded, this,
            [this, &primary, &secondary](EditorDocument::View view) {
                PictureView& loaded = view == primary.view() ? primary : secondary;
                // A load in the view that is not shown leaves the readout alone. Before any view
                // has been shown, the first load claims it, so zoom and size appear without the
                // pointer having moved.
                if (shown_ == nullptr || shown_ == &loaded)
                    showView(loaded);
            });
    // A paint or a palette change alters the colour under a pointer that stays put.
    connect(&document_, &EditorDocument::cellsChanged, this, &PointerReadout::showPointer);
    connect(&document_, &EditorDocument::paletteColoursChanged, this, &PointerReadout::showPointer);
}

void PointerReadout::follow(PictureView& view) {
    connect(&view, &PictureView::pointerOver, this, [this, &view](QPoint cell) {
        if (shown_ != &view)
            showView(view);
        const PixelGrid& picture = document_.picture(view.view());
        // A position off the picture, or over a view without a decoded one, empties the cell and
        // so blanks two labels, while zoom and size stay.
        if (picture.decoded() && picture.contains(cell.x(), cell.y()))
            pointerCell_ = cell;
        else
            pointerCell_.reset();
        showPointer();
    });
    connect(&view, &PictureView::pointerLeft, this, [this, &view] {
        // A late leave signal from one view must not wipe the cell the other view has reported
        // since.
        if (shown_ != &view)
            return;
        pointerCell_.reset();
        showPointer();
    });
    connect(&view, &PictureView::zoomChanged, this, [this, &view] {
        if (shown_ == &view)
            showView(view);
    });
}

void PointerReadout::showView(PictureView& view) {
    // The cell belongs to the view it was reported for, so this comparison has to come before
    // shown_ is overwritten. A zoom change or a load in the same view keeps it.
    if (shown_ != &view)
        pointerCell_.reset();
    shown_ = &view;
    zoomLabel_->setText(QString("%1x").arg(view.zoom()));
    const PixelGrid& picture = document_.picture(view.view());
    sizeLabel_->setText(picture.decoded() ? QString("%1 x %2").arg(picture.width()).arg(picture.height())
                                          : QString());
    showPointer();
}

void PointerReadout::showPointer() {
    const PixelGrid* picture = shown_ != nullptr ? &document_.picture(shown_->view()) : nullptr;
    // A stored cell can outlive its picture. If 200, 10 was kept from a picture 320 wide and one
    // 160 wide is loaded, the cell lies outside and the labels are cleared before at() is reached.
    if (!pointerCell_ || picture == nullptr || !picture->decoded() ||
        !picture->contains(pointerCell_->x(), pointerCell_->y())) {
        cellLabel_->clear();
        colourLabel_->clear();
        return;
    }
    const QPoint cell = *pointerCell_;
    cellLabel_->setText(QString("%1, %2").arg(cell.x()).arg(cell.y()));
    const uint8_t index = picture->at(cell.x(), cell.y());
    const Rgb& rgb = document_.colours(shown_->view())[index];
    colourLabel_->setText(QString("%1: RGB %2, %3, %4").arg(index).arg(rgb[0]).arg(rgb[1]).arg(rgb[2]));
}

} // namespace dat
