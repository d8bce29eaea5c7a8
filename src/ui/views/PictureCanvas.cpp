#include "ui/views/PictureCanvas.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace dat {

namespace {

// The buttons the editing commands tell apart.
constexpr Qt::MouseButtons KnownButtons = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;

} // namespace

PictureCanvas::PictureCanvas(QWidget* parent) : PictureSurface(parent) {}

QPoint PictureCanvas::cellAt(QPointF point) const {
    const double cell = std::max(cellSize(cellZoom_), 1e-9);
    const QPointF inside = point - QPointF(borderWidth(), borderWidth());
    return {static_cast<int>(std::floor(inside.x() / cell)) + 1,
            static_cast<int>(std::floor(inside.y() / cell)) + 1};
}

CellEvent PictureCanvas::cellEvent(const QMouseEvent& event, Qt::MouseButtons buttons) const {
    return {cellAt(event.position()), buttons & KnownButtons, event.modifiers()};
}

void PictureCanvas::mousePressEvent(QMouseEvent* event) {
    PictureSurface::mousePressEvent(event);
    emit cellPressed(cellEvent(*event, event->buttons() | event->button()));
}

void PictureCanvas::mouseMoveEvent(QMouseEvent* event) {
    PictureSurface::mouseMoveEvent(event);
    emit cellMoved(cellEvent(*event, event->buttons()));
}

void PictureCanvas::mouseReleaseEvent(QMouseEvent* event) {
    PictureSurface::mouseReleaseEvent(event);
    emit cellReleased(cellEvent(*event, event->button()));
}

} // namespace dat
