#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <optional>

class QPainter;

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

    // The kept picture; who draws into it directly calls update() afterwards. While an
    // indexed picture is shown it is that picture drawn at its zoom (in picture pixels,
    // whatever the display's scale; at least the minimum size), made when asked for (what
    // is written into it then is lost at the indexed picture's next change).
    QImage& image() {
        renderIndexed();
        return image_;
    }
    const QImage& image() const {
        renderIndexed();
        return image_;
    }

    // --- An indexed picture, drawn at a zoom by the painter ---
    // Shows indexed (Format_Indexed8, one byte a picture pixel, its colour table the
    // palette) as squares of zoom x zoom pixels. Where hidden (an image of the same size,
    // any format) is not 0, the background shows instead. The widget takes the zoomed size,
    // and at least minimum.
    void showIndexed(QImage indexed, const QImage& hidden, int zoom, QSize minimum = {});
    bool hasIndexedPicture() const { return !indexed_.isNull(); }
    const QImage& indexedPicture() const { return indexed_; }
    int indexedZoom() const { return zoom_; }
    // Device pixels a side of one picture pixel's square at zoom on this display: zoom x
    // the display's scale, rounded, so that every square has the same whole number of
    // them. cellSize is that in the widget's own pixels (zoom itself at scale 1 and 2).
    int deviceCellSize(int zoom) const;
    double cellSize(int zoom) const;
    // A new zoom or colour table: nothing is decoded again.
    void setIndexedZoom(int zoom, QSize minimum = {});
    void setIndexedColours(const QList<QRgb>& colours);
    // Sets the width x height picture pixels from (x, y), 0-based, to palette indexes (rows
    // of stride bytes), clipped to the picture; they are shown, whatever hid them before.
    void setIndexedPixels(int x, int y, int width, int height, const uint8_t* indexes, int stride);
    void removeIndexedPicture();
    // Lines between the pixels of the indexed picture from zoom GridFromZoom up, one
    // device pixel wide along the left and top edge of each pixel's square. Drawn on
    // screen only: the kept image has none.
    static constexpr int GridFromZoom = 4;
    void setPixelGridShown(bool shown);
    bool pixelGridShown() const { return gridShown_; }
    // The indexed picture's pixels of this colour index show a checkerboard instead of
    // their colour (none: none do). On screen only: the kept image keeps the colour.
    void setTransparentIndex(std::optional<int> index);
    std::optional<int> transparentIndex() const { return transparentIndex_; }

    // The background picture lies under everything drawn: clearing restores it (over the
    // background colour), and setting or removing it clears the picture.
    bool loadBackgroundPicture(const std::filesystem::path& bitmapFile);
    void setBackgroundPicture(const QImage& picture);
    void removeBackgroundPicture();
    bool hasBackgroundPicture() const { return !backgroundPicture_.isNull(); }
    const QImage& backgroundPicture() const { return backgroundPicture_; }
    // The background picture is drawn as squares of zoom x zoom pixels (1 at first).
    void setBackgroundZoom(int zoom);
    int backgroundZoom() const { return backgroundZoom_; }

    // The buttons of a mask, and the bit added to a press's mask when Alt is held.
    static constexpr int ButtonMask = 15;
    static constexpr int AltHeld = 16;

signals:
    // Button mask: 1 left, 2 right, 4 middle, 8 any other, and AltHeld for a press or a
    // move with Alt; X and Y in picture pixels.
    void mousePressed(int buttons, double x, double y);
    void mouseMoved(int buttons, double x, double y);
    void mouseReleased(int buttons, double x, double y);
    void mouseDoubleClicked(int buttons, double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static int buttonMask(Qt::MouseButtons buttons);
    void fitImageToWidget();
    void renderIndexed() const;
    void paintIndexed(QPainter& painter, const QRect& dirty) const;
    // The indexed picture's colour table: opaque, but for the transparent index.
    void applyTransparentIndex();

    int border_ = 0;
    QColor background_ = QColor(0xF0, 0xF0, 0xF0);
    mutable QImage image_;
    QImage backgroundPicture_;
    int backgroundZoom_ = 1;
    QImage indexed_;
    QImage hidden_; // ARGB32: the background colour where a pixel is hidden, else clear
    int zoom_ = 1;
    QSize minimum_; // of the indexed picture's widget
    bool gridShown_ = false;
    std::optional<int> transparentIndex_;
    mutable bool imageStale_ = false; // image_ lags behind the indexed picture
};

} // namespace dat
