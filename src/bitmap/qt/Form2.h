#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QScrollBar;

namespace dat {

class PictureSurface;

// The collage window: a 960 x 800 canvas (Picture2) seen through a viewport (Picture1)
// that two scroll bars move over it, and a "Save" label that writes the whole canvas to
// collage.bmp in the program's folder. Tiles are appended by the main window; where no
// tile lies the canvas is white.
class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(QWidget* parent = nullptr);

    // Copies the primary view's picture, whole and unscaled, onto the canvas as tile k
    // (0-based) and sets the scroll bars' large step to one tile. What falls outside the
    // canvas is cut off.
    void appendTile(const QImage& primaryView, int k);

    // Writes the canvas to collage.bmp (the click of "Save"); a failure shows a message.
    void saveCollage();

    PictureSurface* canvas() const { return Picture2; }

    // Where a failed save is reported (the main window's message box); a plain
    // message box when unset.
    std::function<void(const QString& text)> messageSink;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setLabelBold(bool bold);

    PictureSurface* Picture1 = nullptr; // the viewport
    PictureSurface* Picture2 = nullptr; // the canvas
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QLabel* Label1 = nullptr;
};

} // namespace dat
