/*
 * Draws temporary editing marks over the picture that the base surface paints: floating cells, a
 * coloured overlay, a selection frame and a brush outline. The setters store state and request a
 * repaint, and paintEvent later reads that state, so nothing here writes to the picture. Positions
 * are kept in 1-based cells and become widget coordinates at paint time, which lets the marks
 * follow the zoom.
 */
#include "ui/views/PictureCanvas.h"

#include "image/BrushFootprint.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace dat {

PictureCanvas::PictureCanvas(QWidget* parent) : PictureSurface(parent) {}

// Rounds down rather than towards zero, so points left of or above the picture don't land in cell
// 1. With a border of 2 and cells 4 wide, x = 9.5 gives floor(1.875) + 1 = 2, while x = 1 gives
// floor(-0.25) + 1 = 0. The lower bound on the size prevents a division by zero.
QPoint PictureCanvas::cellAt(QPointF point) const {
    const double cell = std::max(cellSize(cellZoom_), 1e-9);
    const QPointF inside = point - QPointF(borderWidth(), borderWidth());
    return {static_cast<int>(std::floor(inside.x() / cell)) + 1,
            static_cast<int>(std::floor(inside.y() / cell)) + 1};
}

void PictureCanvas::setOverlay(std::vector<QPoint> cells, QColor colour) {
    if (cells.empty() && overlay_.empty())
        return;
    overlay_ = std::move(cells);
    overlayColour_ = colour;
    update();
}

void PictureCanvas::setBrush(std::optional<int> size, bool round) {
    brushSize_ = size;
    roundBrush_ = round;
    update();
}

void PictureCanvas::setPointerCell(std::optional<QPoint> cell) {
    if (cell == pointerCell_)
        return;
    pointerCell_ = cell;
    // The cell is stored even without a brush, so a later setBrush can outline it at once.
    if (brushSize_)
        update();
}

void PictureCanvas::leaveEvent(QEvent* event) {
    setPointerCell(std::nullopt);
    PictureSurface::leaveEvent(event);
}

// The inverse of cellAt: with a border of 2 and cells 4 wide, cell 3 spans x from 10 to 14.
QRectF PictureCanvas::cellRect(QPoint cell) const {
    const double size = cellSize(cellZoom_);
    return {borderWidth() + (cell.x() - 1) * size, borderWidth() + (cell.y() - 1) * size, size, size};
}

void PictureCanvas::setSelectionFrame(std::optional<QRect> cells) {
    if (cells == selectionFrame_)
        return;
    selectionFrame_ = cells;
    update();
}

void PictureCanvas::setFloatingCells(QImage cells, QPoint at, QRect hole, QColor holeColour) {
    if (cells.isNull() && floatingCells_.isNull())
        return;
    floatingCells_ = std::move(cells);
    floatingAt_ = at;
    hole_ = hole;
    holeColour_ = holeColour;
    update();
}

void PictureCanvas::paintEvent(QPaintEvent* event) {
    PictureSurface::paintEvent(event);
    if (overlay_.empty() && !(brushSize_ && pointerCell_) && !selectionFrame_ && floatingCells_.isNull())
        return;
    QPainter painter(this);
    // Order matters: later marks cover earlier ones, and the brush outline goes last because it
    // inverts what is already drawn and leaves the painter's composition mode changed.
    paintFloatingCells(painter, event->rect());
    for (const QPoint cell : overlay_)
        painter.fillRect(cellRect(cell), overlayColour_);
    paintSelectionFrame(painter);
    paintBrushOutline(painter);
}

void PictureCanvas::paintFloatingCells(QPainter& painter, const QRect& exposed) const {
    if (floatingCells_.isNull())
        return;
    // Filled first, so floating cells that overlap the hole stay visible. QRect's bottomRight is
    // the last cell itself, and that cell's own bottom right corner closes the area.
    if (!hole_.isEmpty())
        painter.fillRect(
            QRectF(cellRect(hole_.topLeft()).topLeft(), cellRect(hole_.bottomRight()).bottomRight()),
            holeColour_);
    // Only the cells the exposed part shows are scaled: floating cells may be many, and large.
    const double size = std::max(cellSize(cellZoom_), 1e-9);
    const QRect cells = QRect(floatingAt_, floatingCells_.size()) &
                        QRect(cellAt(exposed.topLeft()), cellAt(exposed.bottomRight() + QPoint(1, 1)));
    if (cells.isEmpty())
        return;
    const QRectF target(cellRect(cells.topLeft()).topLeft(),
                        QSizeF(cells.width() * size, cells.height() * size));
    // Shifting by floatingAt_ turns cells into 0-based image pixels: with the image at column 5,
    // cell 7 reads pixel column 2.
    painter.drawImage(target, floatingCells_, QRectF(cells.translated(-floatingAt_)));
}

void PictureCanvas::paintSelectionFrame(QPainter& painter) const {
    if (!selectionFrame_)
        return;
    // One device pixel wide, just inside the cells' outer edges, which lie on device pixels.
    const double pixel = 1.0 / devicePixelRatioF();
    const QRectF outer = cellRect(selectionFrame_->topLeft()) | cellRect(selectionFrame_->bottomRight());
    // Half a device pixel inwards centres the line on the outermost pixels; at a ratio of 2 the
    // inset is 0.25.
    const QRectF line = outer.adjusted(pixel / 2, pixel / 2, -pixel / 2, -pixel / 2);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 0));
    painter.drawRect(line);
    // The dashes go over the solid white line, which shows through their gaps.
    QPen dashes(Qt::black, 0);
    dashes.setDashPattern({4, 4});
    painter.setPen(dashes);
    painter.drawRect(line);
    painter.restore();
}

void PictureCanvas::paintBrushOutline(QPainter& painter) const {
    if (!brushSize_ || !pointerCell_)
        return;
    const std::vector<GridCell> cells = BrushFootprint({pointerCell_->x(), pointerCell_->y()}, *brushSize_,
                                                       roundBrush_ ? BrushShape::Round : BrushShape::Square);
    const auto covered = [&](int x, int y) {
        return std::find(cells.begin(), cells.end(), GridCell{x, y}) != cells.end();
    };
    // The footprint's outer edges, inverted so that they show on every colour.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 0));
    // An edge is drawn only where the neighbouring cell is not covered, so no edge is shared by
    // two drawing cells; inverting it twice would erase it.
    for (const GridCell cell : cells) {
        const QRectF r = cellRect({cell.x, cell.y});
        if (!covered(cell.x, cell.y - 1))
            painter.drawLine(r.topLeft(), r.topRight());
        if (!covered(cell.x, cell.y + 1))
            painter.drawLine(r.bottomLeft(), r.bottomRight());
        if (!covered(cell.x - 1, cell.y))
            painter.drawLine(r.topLeft(), r.bottomLeft());
        if (!covered(cell.x + 1, cell.y))
            painter.drawLine(r.topRight(), r.bottomRight());
    }
}

} // namespace dat
