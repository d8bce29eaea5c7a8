#pragma once

#include "ui/widgets/PictureSurface.h"

#include <QColor>
#include <QPointF>

#include <optional>
#include <vector>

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

    // Cells drawn over the picture in colour, in the picture nowhere (a shape's preview).
    void setOverlay(std::vector<QPoint> cells, QColor colour);
    const std::vector<QPoint>& overlay() const { return overlay_; }
    // The brush's outline is drawn around the cell under the pointer (none: no outline).
    void setBrush(std::optional<int> size, bool round);
    void setPointerCell(std::optional<QPoint> cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintBrushOutline(QPainter& painter) const;
    QRectF cellRect(QPoint cell) const;

    int cellZoom_ = 1;
    std::vector<QPoint> overlay_;
    QColor overlayColour_;
    std::optional<int> brushSize_;
    bool roundBrush_ = false;
    std::optional<QPoint> pointerCell_;
};

} // namespace dat
