#include "ui/views/PictureCanvas.h"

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

} // namespace dat
