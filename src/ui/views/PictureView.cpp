#include "ui/views/PictureView.h"

#include "archive/Format.h"
#include "image/ZoomedRender.h"
#include "ui/IndexedView.h"
#include "ui/ViewZoom.h"
#include "ui/views/PictureCanvas.h"
#include "ui/widgets/SunkenFrame.h"

#include <QComboBox>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <array>
#include <cstring>

namespace dat {

namespace {

// Sets the zoom x zoom squares of the cells (1-based) of pixels on the canvas's kept
// picture as it is (not cleared, not resized), in colours, cut off at its edges.
void PaintSquares(PictureCanvas& canvas, const PixelGrid& pixels, const QRect& cells, int zoom,
                  const std::array<QRgb, 256>& colours) {
    QImage& image = canvas.image();
    const int64_t top = int64_t{zoom} * (cells.top() - 1);
    const int64_t left = int64_t{zoom} * (cells.left() - 1);
    const int64_t bottom = std::min<int64_t>(image.height(), int64_t{zoom} * cells.bottom());
    const int64_t right = std::min<int64_t>(image.width(), int64_t{zoom} * cells.right());
    for (int64_t row = top; row < bottom; ++row) {
        const uint8_t* cellRow = pixels.row(static_cast<int>(row / zoom) + 1);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(row)));
        for (int64_t column = left; column < right; ++column)
            line[column] = colours[cellRow[column / zoom]];
    }
    canvas.update();
}

// Whether the indexed picture holds the picture's bytes in cells (1-based, inside both).
bool HoldsCells(const QImage& indexed, const PixelGrid& pixels, const QRect& cells) {
    for (int y = cells.top(); y <= cells.bottom(); ++y)
        if (std::memcmp(indexed.constScanLine(y - 1) + (cells.left() - 1), pixels.row(y) + (cells.left() - 1),
                        static_cast<size_t>(cells.width())) != 0)
            return false;
    return true;
}

} // namespace

PictureView::PictureView(EditorDocument& document, View view, QWidget* parent)
    : SideBarScrollArea(parent), document_(document), view_(view), fillsViewport_(view == View::Secondary),
      canvas_(new PictureCanvas) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    QPalette colours = viewport()->palette();
    colours.setColor(QPalette::Window, QColor::fromRgb(ViewBackgroundArgb));
    viewport()->setPalette(colours);
    viewport()->setBackgroundRole(QPalette::Window);
    canvas_->setBackgroundColour(QColor::fromRgb(ViewBackgroundArgb));
    setWidget(canvas_);
    canvas_->setAutoFillBackground(false); // it paints every pixel itself
    canvas_->resizePicture(0, 0);

    for (QWidget* part : {static_cast<QWidget*>(canvas_), viewport(), static_cast<QWidget*>(this)})
        part->installEventFilter(this);
    canvas_->setMouseTracking(true); // the status bar follows the pointer without a button held
    watchSpaceKey();

    connect(&document_, &EditorDocument::pictureLoaded, this, [this](View loaded) {
        if (loaded == view_)
            drawPicture(true);
    });
    connect(&document_, &EditorDocument::cellsChanged, this, &PictureView::onCellsChanged);
    connect(&document_, &EditorDocument::paletteColoursChanged, this, &PictureView::onPaletteColoursChanged);
}

void PictureView::attachZoomBox(QComboBox* box) {
    zoomBox_ = box;
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        emit activated();
        const int step = box->itemData(index).toInt();
        if (step > 0)
            setZoom(step);
        else
            fit();
    });
    showZoomInBox();
}

void PictureView::showZoomInBox() {
    if (!zoomBox_)
        return;
    const int index = zoomBox_->findData(zoom_);
    if (index < 0)
        return;
    const bool blocked = zoomBox_->blockSignals(true); // shown, not asked for again
    zoomBox_->setCurrentIndex(index);
    zoomBox_->blockSignals(blocked);
}

bool PictureView::event(QEvent* event) {
    if (event->type() == QEvent::Paint) {
        // QFrame's own panel is a bevel of two shades; the frame keeps its width for the layout.
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgb(ViewBackgroundArgb));
        DrawSunkenFrame(painter, *this, lineWidth());
        return true;
    }
    return SideBarScrollArea::event(event);
}

QSize PictureView::minimumCanvas() const {
    // The frame's inside, which the viewport fills also before a hidden view is laid out.
    return fillsViewport_ ? contentsRect().size() : QSize();
}

QSize PictureView::shownPictureSize() const {
    if (canvas_->hasBackgroundPicture())
        return canvas_->backgroundPicture().size();
    const PixelGrid& picture = document_.picture(view_);
    if (picture.decoded())
        return {picture.width(), picture.height()};
    return {};
}

void PictureView::setZoom(int zoom, std::optional<QPointF> around, bool decodeAgain) {
    const QSize visible = visibleSize();
    const QPointF point = around.value_or(QPointF(visible.width() / 2.0, visible.height() / 2.0));
    const QPoint scrollBefore = scroll();
    const int before = zoom_;
    // A step the canvas cannot hold falls back to the largest it can.
    const QSize shown = shownPictureSize();
    if (!shown.isEmpty() && !decodeAgain)
        zoom = BoundedZoomStep(zoom, shown.width(), shown.height(), MaxSurfacePixels);
    zoom_ = std::max(1, zoom);
    canvas_->setCellZoom(zoom_);
    if (reload_ && (decodeAgain || !canvas_->hasIndexedPicture())) {
        reload_();
    } else if (canvas_->hasIndexedPicture()) {
        canvas_->setIndexedZoom(zoom_, minimumCanvas());
        fitRanges();
    } else {
        drawPicture(true);
    }
    showZoomInBox();
    if (zoom_ != before)
        emit zoomChanged(zoom_);
    if (zoom_ != before) {
        const double cellBefore = canvas_->cellSize(before);
        const double cellAfter = canvas_->cellSize(zoom_);
        setScroll({ScrollKeepingPoint(scrollBefore.x(), point.x(), cellBefore, cellAfter),
                   ScrollKeepingPoint(scrollBefore.y(), point.y(), cellBefore, cellAfter)});
    }
}

void PictureView::fit() {
    const QSize shown = shownPictureSize();
    if (shown.isEmpty()) {
        showZoomInBox(); // nothing to fit: the step stays
        return;
    }
    const QSize visible = visibleSize();
    setZoom(FitZoomStep(shown.width(), shown.height(), visible.width(), visible.height()));
}

void PictureView::redraw() {
    drawPicture(true);
}

void PictureView::showPreview(std::vector<QPoint> cells, uint8_t index) {
    const Palette& palette = document_.colours(view_);
    canvas_->setOverlay(std::move(cells), QColor::fromRgb(ArgbColour(palette[index])));
}

void PictureView::showBrush(std::optional<int> size, bool round) {
    canvas_->setBrush(size, round);
}

void PictureView::showSelection(std::optional<QRect> cells) {
    canvas_->setSelectionFrame(cells);
}

void PictureView::showFloating(QImage cells, QPoint at, QRect hole, QColor holeColour) {
    canvas_->setFloatingCells(std::move(cells), at, hole, holeColour);
}

void PictureView::setTransparentIndex(std::optional<int> index) {
    canvas_->setTransparentIndex(index);
}

void PictureView::drawPicture(bool onlyReached) {
    const PixelGrid& pixels = document_.picture(view_);
    const QSize minimum = minimumCanvas();
    canvas_->setCellZoom(zoom_);
    QImage cells;
    if (!canvas_->hasBackgroundPicture() && pixels.decoded()) {
        cells = IndexedCells(pixels, shownColours());
        canvasPalette_ = pixels.paletteNumber();
    }
    if (cells.isNull()) {
        QSize size = fillsViewport_ ? minimum : QSize(zoom_ * pixels.width(), zoom_ * pixels.height());
        if (canvas_->hasBackgroundPicture()) {
            // A previewed file is drawn at the view's zoom, as a picture of the archive is.
            canvas_->setBackgroundZoom(zoom_);
            size = size.expandedTo(canvas_->backgroundPicture().size() * zoom_);
        }
        canvas_->resizePicture(size.width(), size.height());
    } else {
        const QImage unreached = onlyReached ? UnreachedCells(pixels, document_.reached(view_)) : QImage();
        canvas_->showIndexed(std::move(cells), unreached, zoom_, minimum);
    }
    fitRanges();
    canvas_->update();
}

void PictureView::onCellsChanged(View view, const QRect& cells) {
    if (view != view_)
        return;
    const PixelGrid& pixels = document_.picture(view_);
    const QRect changed = cells & QRect(1, 1, pixels.width(), pixels.height());
    if (!pixels.decoded() || changed.isEmpty())
        return;
    if (canvas_->hasIndexedPicture()) {
        // The picture's palette is the colour table; cells the canvas holds already stay as
        // they are shown (hidden ones hidden).
        if (pixels.paletteNumber() != canvasPalette_)
            recolour(pixels.paletteNumber());
        if (!HoldsCells(canvas_->indexedPicture(), pixels, changed))
            canvas_->setIndexedPixels(changed.left() - 1, changed.top() - 1, changed.width(),
                                      changed.height(), pixels.row(changed.top()) + (changed.left() - 1),
                                      pixels.width());
        return;
    }
    if (!canvas_->hasBackgroundPicture()) {
        drawPicture(false); // every cell, in the picture's own palette
        return;
    }
    // Over a bitmap preview: squares drawn into the preview as it is.
    const Palette& palette = document_.colours(view_);
    std::array<QRgb, 256> colours;
    for (size_t c = 0; c < colours.size(); ++c)
        colours[c] = ArgbColour(palette[c]);
    PaintSquares(*canvas_, pixels, changed, zoom_, colours);
}

void PictureView::onPaletteColoursChanged(int palette) {
    // Only colours changed, no pixel: the picture takes its new colours as its colour table,
    // neither decoded again nor rebuilt (the secondary one keeps its unsaved edits).
    const PixelGrid& pixels = document_.picture(view_);
    if (!pixels.decoded() || pixels.paletteNumber() != palette || canvas_->hasBackgroundPicture())
        return;
    if (canvas_->hasIndexedPicture())
        recolour(palette);
    else
        drawPicture(false);
}

void PictureView::recolour(int palette) {
    canvas_->setIndexedColours(ColourTable(shownColours()));
    canvasPalette_ = palette;
}

void PictureView::setColourCycle(int first, int last, int step) {
    const PaletteOrder order = CycleOrder(first, last, step);
    if (order == IdentityOrder())
        colourCycle_.reset();
    else
        colourCycle_ = order;
    if (canvas_->hasIndexedPicture() && canvasPalette_ >= 0)
        recolour(canvasPalette_);
}

Palette PictureView::shownColours() const {
    const Palette& colours = document_.colours(view_);
    if (!colourCycle_)
        return colours;
    Palette shown{};
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i] = colours[(*colourCycle_)[i]];
    return shown;
}

void PictureView::resizeEvent(QResizeEvent* event) {
    SideBarScrollArea::resizeEvent(event);
    if (!fillsViewport_)
        return;
    if (canvas_->hasIndexedPicture()) {
        canvas_->setIndexedZoom(zoom_, minimumCanvas());
        fitRanges();
    } else {
        drawPicture(true);
    }
}

} // namespace dat
