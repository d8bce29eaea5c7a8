#include "ui/views/PictureCanvas.h"

#include "image/BrushFootprint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace dat {

PictureCanvas::PictureCanvas(QWidget* parent) : PictureSurface(parent) {}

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
    if (brushSize_)
        update();
}

void PictureCanvas::leaveEvent(QEvent* event) {
    setPointerCell(std::nullopt);
    PictureSurface::leaveEvent(event);
}

QRectF PictureCanvas::cellRect(QPoint cell) const {
    const double size = cellSize(cellZoom_);
    return {borderWidth() + (cell.x() - 1) * size, borderWidth() + (cell.y() - 1) * size, size, size};
}

void PictureCanvas::paintEvent(QPaintEvent* event) {
    PictureSurface::paintEvent(event);
    if (overlay_.empty() && !(brushSize_ && pointerCell_))
        return;
    QPainter painter(this);
    for (const QPoint cell : overlay_)
        painter.fillRect(cellRect(cell), overlayColour_);
    paintBrushOutline(painter);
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
