#pragma once

#include "image/GridTransforms.h"

#include <QDialog>

#include <cstdint>

class QComboBox;
class QSpinBox;

namespace dat {

// "Canvas size...": the new width and height of the secondary picture, where the picture
// sits on it (one of nine anchors) and the index the new cells get.
class CanvasSizeDialog : public QDialog {
    Q_OBJECT
public:
    // Starts at the picture's size, centred, filling with fill.
    CanvasSizeDialog(int width, int height, uint8_t fill, QWidget* parent = nullptr);

    int canvasWidth() const;
    int canvasHeight() const;
    CanvasAnchor anchor() const;
    uint8_t fill() const;

private:
    QSpinBox* widthBox_;
    QSpinBox* heightBox_;
    QComboBox* anchorBox_;
    QSpinBox* fillBox_;
};

} // namespace dat
