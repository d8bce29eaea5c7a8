#pragma once

#include "ui/widgets/PictureSurface.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>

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
    // A dashed frame round cells (none: no frame), in device pixels, black and white so
    // that it shows on every colour.
    void setSelectionFrame(std::optional<QRect> cells);
    const std::optional<QRect>& selectionFrame() const { return selectionFrame_; }
    // Cells drawn over the picture from an image of one pixel a cell (null: none), its
    // top-left at cell `at`, over the cells of hole (empty: none) in holeColour.
    void setFloatingCells(QImage cells, QPoint at, QRect hole, QColor holeColour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintBrushOutline(QPainter& painter) const;
    void paintFloatingCells(QPainter& painter, const QRect& exposed) const;
    void paintSelectionFrame(QPainter& painter) const;
    QRectF cellRect(QPoint cell) const;

    int cellZoom_ = 1;
    std::vector<QPoint> overlay_;
    QColor overlayColour_;
    std::optional<int> brushSize_;
    bool roundBrush_ = false;
    std::optional<QPoint> pointerCell_;
    std::optional<QRect> selectionFrame_;
    QImage floatingCells_;
    QPoint floatingAt_;
    QRect hole_;
    QColor holeColour_;
};

} // namespace dat
