#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <filesystem>

namespace dat {

// A picture surface: a widget that keeps its picture in an image of its own, so that
// what is drawn survives being covered and is what gets copied and saved. Coordinates
// are pixels of the picture, origin at the top left inside the optional border.
// Colours are red + 256 x green + 65536 x blue.
class PictureSurface : public QWidget {
    Q_OBJECT
public:
    explicit PictureSurface(QWidget* parent = nullptr);

    // A sunken frame of this many pixels around the picture (0: none).
    void setBorderWidth(int pixels);
    int borderWidth() const { return border_; }

    void setBackgroundColour(QColor colour);
    QColor backgroundColour() const { return background_; }

    // Moves and sizes the whole widget, border included; the picture takes the inner area.
    void setOuterGeometry(int left, int top, int width, int height);
    // Sizes the picture (and the widget around it) to width x height pixels, cleared.
    void resizePicture(int width, int height);

    void setPixel(int x, int y, uint32_t colour);
    // The colour at (x, y), or -1 outside the picture.
    int64_t pixel(int x, int y) const;
    // Fills the picture with the background colour.
    void clear();
    // Copies a width x height block of source's picture, from (sourceX, sourceY), onto
    // this picture at (x, y), unscaled and clipped to both pictures.
    void copyFrom(const PictureSurface& source, int x, int y, int width, int height, int sourceX = 0,
                  int sourceY = 0);
    // Copies rows of 0xFFRRGGBB pixels (stride in pixels) into the picture at (x, y), clipped.
    void fillFrom(const uint32_t* argbPixels, int width, int height, int stride, int x = 0, int y = 0);

    // The kept picture; who draws into it directly calls update() afterwards.
    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

    // The background picture lies under everything drawn: clearing restores it (over the
    // background colour), and setting or removing it clears the picture.
    bool loadBackgroundPicture(const std::filesystem::path& bitmapFile);
    void setBackgroundPicture(const QImage& picture);
    void removeBackgroundPicture();
    bool hasBackgroundPicture() const { return !backgroundPicture_.isNull(); }
    const QImage& backgroundPicture() const { return backgroundPicture_; }

    // Saves the kept picture as a 24-bit bitmap file, replacing an existing one.
    // Throws DatError when the file cannot be written.
    void saveBitmap(const std::filesystem::path& file) const;

signals:
    // Button mask: 1 left, 2 right, 4 middle, 8 any other; X and Y in picture pixels.
    void mousePressed(int buttons, double x, double y);
    void mouseMoved(int buttons, double x, double y);
    void mouseReleased(int buttons, double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static int buttonMask(Qt::MouseButtons buttons);
    void fitImageToWidget();

    int border_ = 0;
    QColor background_ = QColor(0xF0, 0xF0, 0xF0);
    QImage image_;
    QImage backgroundPicture_;
};

} // namespace dat
