#pragma once

#include "ui/widgets/PictureSurface.h"

#include <QPointF>

namespace dat {

// The widget a picture view scrolls: it draws the view's picture (see PictureSurface) and
// maps its points to the picture's cells at the view's zoom.
class PictureCanvas : public PictureSurface {
    Q_OBJECT
public:
    explicit PictureCanvas(QWidget* parent = nullptr);

    // The zoom the view shows its picture at, whatever the canvas holds.
    void setCellZoom(int zoom) { cellZoom_ = zoom; }
    // The cell (1-based) under a point of the canvas: each cell is cellSize(zoom) wide, so
    // that a point maps to the cell drawn under it at any display scale.
    QPoint cellAt(QPointF point) const;

private:
    int cellZoom_ = 1;
};

} // namespace dat
