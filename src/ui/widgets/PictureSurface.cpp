/*
 * Shows a picture inside an optional sunken border, in one of two modes. Normally image_ holds the
 * pixels, is fitted to the widget's size less the border, and is what the pixel and block calls
 * write. While indexed_ is set, painting scales it straight to the screen, and image_ is a copy
 * that renderIndexed redraws on demand once imageStale_ marks it out of date. Clearing or resizing
 * the picture, or giving it a background picture, returns to the first mode. Mouse events go out
 * as signals with button masks and positions counted from the border's inner corner.
 */
#include "PictureSurface.h"

#include "ui/widgets/SunkenFrame.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace dat {

PictureSurface::PictureSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // moves without a button pressed are reported too
    fitImageToWidget();
}

// The widget keeps its size and the image gives way: 100 pixels wide with a border of 2 leaves 96.
void PictureSurface::setBorderWidth(int pixels) {
    border_ = std::max(0, pixels);
    fitImageToWidget();
    update();
}

void PictureSurface::setBackgroundColour(QColor colour) {
    background_ = colour;
    clear();
}

// A hidden widget gets its resize event when it is shown, so the image is fitted here at once.
void PictureSurface::setOuterGeometry(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    fitImageToWidget();
}

void PictureSurface::resizePicture(int width, int height) {
    removeIndexedPicture();
    width = std::max(0, width);
    height = std::max(0, height);
    // The image first, so that the resize event finds it fitting and copies nothing.
    if (image_.width() != width || image_.height() != height || image_.isNull())
        image_ = QImage(width, height, QImage::Format_RGB32);
    resize(width + 2 * border_, height + 2 * border_);
    clear();
}

void PictureSurface::fitImageToWidget() {
    if (!indexed_.isNull()) {
        imageStale_ = true; // drawn anew at the new size when asked for
        return;
    }
    int width = std::max(0, this->width() - 2 * border_);
    int height = std::max(0, this->height() - 2 * border_);
    if (image_.width() == width && image_.height() == height && !image_.isNull())
        return;
    QImage fitted(width, height, QImage::Format_RGB32);
    fitted.fill(background_);
    // The old picture keeps its top-left corner: what no longer fits is cut off, and added room
    // shows the background colour.
    if (!image_.isNull()) {
        QPainter painter(&fitted);
        painter.drawImage(0, 0, image_);
    }
    image_ = std::move(fitted);
}

void PictureSurface::resizeEvent(QResizeEvent*) {
    fitImageToWidget();
}

// Colours come with red in the low byte, where Qt's have blue: 0x0000FF turns into pure red,
// 0xFF0000 into pure blue.
static QRgb toRgb(uint32_t colour) {
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

void PictureSurface::setPixel(int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = toRgb(colour);
    update(x + border_, y + border_, 1, 1);
}

int64_t PictureSurface::pixel(int x, int y) const {
    renderIndexed();
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return -1;
    QRgb value = reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x];
    // The inverse of toRgb: pure green gives 65280. No colour is negative, so -1 can stand for a
    // point outside.
    return qRed(value) + 256 * qGreen(value) + 65536 * qBlue(value);
}

void PictureSurface::clear() {
    // Unlike removeIndexedPicture, drops the indexed picture without drawing it first, since the
    // fill below covers the image; with indexed_ empty, fitImageToWidget builds an image of the
    // widget's size again.
    if (!indexed_.isNull()) {
        indexed_ = QImage();
        hidden_ = QImage();
        imageStale_ = false;
        fitImageToWidget();
    }
    if (image_.isNull())
        return;
    image_.fill(background_);
    if (!backgroundPicture_.isNull()) {
        QPainter painter(&image_);
        painter.scale(backgroundZoom_, backgroundZoom_); // without smoothing: whole squares
        painter.drawImage(0, 0, backgroundPicture_);
    }
    update();
}

void PictureSurface::setBackgroundZoom(int zoom) {
    zoom = std::max(1, zoom);
    // An unchanged zoom must return here: clear() below would wipe what has been drawn over the
    // background.
    if (zoom == backgroundZoom_)
        return;
    backgroundZoom_ = zoom;
    if (!backgroundPicture_.isNull())
        clear();
}

void PictureSurface::copyFrom(const PictureSurface& source, int x, int y, int width, int height, int sourceX,
                              int sourceY) {
    const QImage& from = source.image();
    // Clip the block to the source, then to this picture.
    if (sourceX < 0) {
        // A block starting outside the source loses that part and shifts its target: x 10, width 8
        // and sourceX -3 become x 13, width 5 and sourceX 0.
        x -= sourceX;
        width += sourceX;
        sourceX = 0;
    }
    if (sourceY < 0) {
        y -= sourceY;
        height += sourceY;
        sourceY = 0;
    }
    width = std::min(width, from.width() - sourceX);
    height = std::min(height, from.height() - sourceY);
    if (width <= 0 || height <= 0)
        return;
    // A detached copy, so a surface may be its own source even where the two blocks overlap;
    // fillFrom clips it to this picture.
    QImage block = from.copy(sourceX, sourceY, width, height).convertToFormat(QImage::Format_RGB32);
    fillFrom(reinterpret_cast<const uint32_t*>(block.constBits()), width, height,
             static_cast<int>(block.bytesPerLine() / 4), x, y);
}

void PictureSurface::fillFrom(const uint32_t* argbPixels, int width, int height, int stride, int x, int y) {
    // Ranges are in the block's own columns and rows: 64 columns put at x 950 of a 960-wide image
    // run from 0 to 10, and at x -5 they start at 5.
    int firstColumn = std::max(0, -x);
    int firstRow = std::max(0, -y);
    int lastColumn = std::min(width, image_.width() - x); // exclusive
    int lastRow = std::min(height, image_.height() - y);
    if (firstColumn >= lastColumn || firstRow >= lastRow)
        return;
    size_t count = static_cast<size_t>(lastColumn - firstColumn);
    for (int row = firstRow; row < lastRow; ++row) {
        const uint32_t* from = argbPixels + static_cast<ptrdiff_t>(row) * stride + firstColumn;
        auto* to = reinterpret_cast<QRgb*>(image_.scanLine(y + row)) + x + firstColumn;
        // Format_RGB32 expects the top byte to be 0xFF, whatever the caller's pixels hold there.
        for (size_t i = 0; i < count; ++i)
            to[i] = from[i] | 0xFF000000u;
    }
    update(x + firstColumn + border_, y + firstRow + border_, lastColumn - firstColumn, lastRow - firstRow);
}

bool PictureSurface::loadBackgroundPicture(const std::filesystem::path& bitmapFile) {
    QImage picture(QString::fromStdString(bitmapFile.string()));
    if (picture.isNull())
        return false;
    setBackgroundPicture(picture);
    return true;
}

void PictureSurface::setBackgroundPicture(const QImage& picture) {
    removeIndexedPicture();
    backgroundPicture_ = picture;
    // A decoder's indexed picture may hold indexes past its colour table (pixels that a
    // compressed bitmap skips), which Qt's painter would look up beyond the table: the table
    // is made whole, the colours past it black.
    if (backgroundPicture_.format() == QImage::Format_Indexed8 && backgroundPicture_.colorCount() < 256) {
        QList<QRgb> colours = backgroundPicture_.colorTable();
        while (colours.size() < 256)
            colours.push_back(qRgb(0, 0, 0));
        backgroundPicture_.setColorTable(colours);
    }
    clear();
}

void PictureSurface::removeBackgroundPicture() {
    // With no background there is nothing to take away, and clear() would wipe the drawing.
    if (backgroundPicture_.isNull())
        return;
    backgroundPicture_ = QImage();
    clear();
}

void PictureSurface::showIndexed(QImage indexed, const QImage& hidden, int zoom, QSize minimum) {
    // The picture must hold one byte a pixel, as setIndexedPixels and renderIndexed go through its
    // lines byte by byte.
    indexed_ = std::move(indexed);
    applyTransparentIndex();
    hidden_ = QImage();
    if (!hidden.isNull() && hidden.size() == indexed_.size()) {
        // Kept as an overlay the painter scales with the picture.
        hidden_ = QImage(hidden.size(), QImage::Format_ARGB32);
        hidden_.fill(Qt::transparent);
        // Any grey but 0 covers its pixel with the background colour; the rest of the overlay
        // stays transparent.
        const QImage mask = hidden.convertToFormat(QImage::Format_Grayscale8);
        const QRgb background = background_.rgb();
        for (int y = 0; y < mask.height(); ++y) {
            const uchar* from = mask.constScanLine(y);
            auto* to = reinterpret_cast<QRgb*>(hidden_.scanLine(y));
            for (int x = 0; x < mask.width(); ++x)
                if (from[x] != 0)
                    to[x] = background;
        }
    }
    setIndexedZoom(zoom, minimum);
}

int PictureSurface::deviceCellSize(int zoom) const {
    // Whole device pixels keep all squares equal: zoom 3 at a screen ratio of 1.25 gives 3.75,
    // rounded to 4.
    return std::max(1, static_cast<int>(std::lround(std::max(1, zoom) * devicePixelRatioF())));
}

double PictureSurface::cellSize(int zoom) const {
    // Back in the widget's units, where it can be a fraction: 4 device pixels at 1.25 are 3.2.
    return deviceCellSize(zoom) / devicePixelRatioF();
}

void PictureSurface::setIndexedZoom(int zoom, QSize minimum) {
    if (indexed_.isNull())
        return;
    zoom_ = std::max(1, zoom);
    minimum_ = minimum;
    const double cell = cellSize(zoom_);
    // 100 pixels at 3.2 need 320; the small subtraction keeps a product that rounding left just
    // above 320 from becoming 321.
    const QSize zoomed(static_cast<int>(std::ceil(cell * indexed_.width() - 1e-9)),
                       static_cast<int>(std::ceil(cell * indexed_.height() - 1e-9)));
    const QSize inner = zoomed.expandedTo(minimum);
    // The kept image follows only when asked for: sized here, drawn in renderIndexed().
    image_ = QImage();
    // The resize event finds indexed_ set and merely marks image_ stale; a resize to the same size
    // sends none, so the flag is set here as well.
    resize(inner.width() + 2 * border_, inner.height() + 2 * border_);
    imageStale_ = true;
    update();
}

void PictureSurface::setIndexedColours(const QList<QRgb>& colours) {
    if (indexed_.isNull())
        return;
    indexed_.setColorTable(colours);
    applyTransparentIndex();
    imageStale_ = true;
    update();
}

void PictureSurface::setTransparentIndex(std::optional<int> index) {
    if (index == transparentIndex_)
        return;
    transparentIndex_ = index;
    applyTransparentIndex();
    // imageStale_ stays as it is: renderIndexed makes each colour opaque, so image_ looks the same
    // with or without a transparent index.
    update();
}

void PictureSurface::applyTransparentIndex() {
    if (indexed_.isNull())
        return;
    QList<QRgb> colours = indexed_.colorTable();
    // Filled up to 256 with black, so that each byte value finds a colour; the transparent entry
    // loses its alpha but keeps its red, green and blue.
    colours.resize(256, qRgb(0, 0, 0));
    for (int i = 0; i < colours.size(); ++i)
        colours[i] = (transparentIndex_ == i ? 0u : 0xFF000000u) | (colours[i] & 0x00FFFFFFu);
    indexed_.setColorTable(colours);
}

void PictureSurface::setIndexedPixels(int x, int y, int width, int height, const uint8_t* indexes,
                                      int stride) {
    const QRect area = QRect(x, y, width, height) & indexed_.rect();
    if (indexed_.isNull() || area.isEmpty())
        return;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        // Skips what the clipping cut off: with x at -2 the area starts at 0, so each line is read
        // from its third byte.
        const uint8_t* from = indexes + static_cast<std::ptrdiff_t>(row - y) * stride + (area.left() - x);
        std::copy(from, from + area.width(), indexed_.scanLine(row) + area.left());
        if (!hidden_.isNull())
            std::fill_n(reinterpret_cast<QRgb*>(hidden_.scanLine(row)) + area.left(), area.width(), 0u);
    }
    imageStale_ = true;
    const double cell = cellSize(zoom_);
    // toAlignedRect rounds outwards, so squares with fractional edges are repainted whole.
    update(QRectF(border_ + area.left() * cell, border_ + area.top() * cell, area.width() * cell,
                  area.height() * cell)
               .toAlignedRect());
}

void PictureSurface::setPixelGridShown(bool shown) {
    gridShown_ = shown;
    update();
}

void PictureSurface::removeIndexedPicture() {
    if (indexed_.isNull())
        return;
    renderIndexed(); // what was shown stays as the kept picture
    indexed_ = QImage();
    hidden_ = QImage();
    imageStale_ = false;
}

void PictureSurface::renderIndexed() const {
    if (indexed_.isNull() || !imageStale_) {
        return;
    }
    imageStale_ = false;
    // image_ uses zoom_ whole pixels a square, not the screen's square: 100 pixels at zoom 3 are
    // 300 wide here, though 320 on a screen with ratio 1.25.
    const int width = std::max(zoom_ * indexed_.width(), minimum_.width());
    const int height = std::max(zoom_ * indexed_.height(), minimum_.height());
    if (image_.width() != width || image_.height() != height || image_.isNull())
        image_ = QImage(width, height, QImage::Format_RGB32);
    image_.fill(background_);
    const QList<QRgb> colours = indexed_.colorTable();
    QRgb table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = 0xFF000000u | (i < colours.size() ? colours[i] : 0u);
    const int zoom = zoom_;
    const int drawnWidth = std::min(width, zoom * indexed_.width());
    const int drawnHeight = std::min(height, zoom * indexed_.height());
    const QRgb background = background_.rgb() | 0xFF000000u;
    for (int row = 0; row < drawnHeight; ++row) {
        const uchar* cells = indexed_.constScanLine(row / zoom);
        const QRgb* hidden =
            hidden_.isNull() ? nullptr : reinterpret_cast<const QRgb*>(hidden_.constScanLine(row / zoom));
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(row));
        for (int column = 0; column < drawnWidth; ++column) {
            const int cell = column / zoom;
            line[column] = hidden && qAlpha(hidden[cell]) != 0 ? background : table[cells[cell]];
        }
    }
}

void PictureSurface::paintIndexed(QPainter& painter, const QRect& dirty) const {
    // In device pixels: every picture pixel is a square of the same whole number of them,
    // and only the picture pixels the dirty area touches are scaled.
    const qreal scale = devicePixelRatioF();
    const int cell = deviceCellSize(zoom_);
    const int origin = static_cast<int>(std::lround(border_ * scale));
    const auto device = [scale](int logical) { return static_cast<int>(std::floor(logical * scale)); };
    // With ratio 1.25, squares of 4 and no border, a dirty span of 10 to 19 starts at device pixel
    // 12, in square 3. Its end, 20, becomes 25, in square 6; one more makes the exclusive bound 7,
    // so squares 3 to 6 are drawn.
    const int left = std::max(0, (device(dirty.left()) - origin) / cell);
    const int top = std::max(0, (device(dirty.top()) - origin) / cell);
    const int right = std::min(indexed_.width(), (device(dirty.right() + 1) - origin) / cell + 1);
    const int bottom = std::min(indexed_.height(), (device(dirty.bottom() + 1) - origin) / cell + 1);
    if (left >= right || top >= bottom)
        return;
    const QRect source(left, top, right - left, bottom - top);
    const QRect target(origin + left * cell, origin + top * cell, source.width() * cell,
                       source.height() * cell);
    painter.save();
    // Undoes the painter's own scaling, so that the coordinates below are device pixels; restore()
    // brings it back.
    painter.scale(1 / scale, 1 / scale);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The pattern goes down first and shows through the entry applyTransparentIndex gave alpha 0.
    if (transparentIndex_) {
        // Light squares of a few device pixels, fixed to the picture's corner, so that they
        // stay put while the picture scrolls and show on light and dark colours alike.
        const int side = std::max(4, static_cast<int>(std::lround(4 * scale)));
        QPixmap tile(2 * side, 2 * side);
        tile.fill(QColor(0xFF, 0xFF, 0xFF));
        QPainter tilePainter(&tile);
        tilePainter.fillRect(side, 0, side, side, QColor(0xB4, 0xB4, 0xB4));
        tilePainter.fillRect(0, side, side, side, QColor(0xB4, 0xB4, 0xB4));
        tilePainter.end();
        painter.setBrushOrigin(origin, origin);
        painter.fillRect(target, QBrush(tile));
    }
    painter.drawImage(target, indexed_, source);
    if (!hidden_.isNull())
        painter.drawImage(target, hidden_, source);
    if (gridShown_ && zoom_ >= GridFromZoom) {
        // One device pixel at the left and top edge of every square but the first.
        const QColor line(128, 128, 128, 128);
        for (int column = std::max(1, source.left()); column <= source.right(); ++column)
            painter.fillRect(origin + column * cell, target.top(), 1, target.height(), line);
        for (int row = std::max(1, source.top()); row <= source.bottom(); ++row)
            painter.fillRect(target.left(), origin + row * cell, target.width(), 1, line);
    }
    painter.restore();
}

void PictureSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (border_ > 0) {
        painter.fillRect(rect(), background_);
        DrawSunkenFrame(painter, *this, border_);
    } else {
        painter.fillRect(rect(), background_);
    }
    if (!indexed_.isNull()) {
        painter.fillRect(event->rect(), background_);
        paintIndexed(painter, event->rect());
        return;
    }
    painter.drawImage(border_, border_, image_);
}

// Left is 1, right 2, middle 4: left and right together give 3. Press and move events add AltHeld
// on top.
int PictureSurface::buttonMask(Qt::MouseButtons buttons) {
    int mask = 0;
    if (buttons & Qt::LeftButton)
        mask |= 1;
    if (buttons & Qt::RightButton)
        mask |= 2;
    if (buttons & Qt::MiddleButton)
        mask |= 4;
    if (buttons & ~(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))
        mask |= 8; // any further button, so that "left alone" stays recognisable
    return mask;
}

void PictureSurface::mousePressEvent(QMouseEvent* event) {
    // Points on the border come out below 0 or past the picture: with a border of 2, position 1
    // gives -1.
    QPointF at = event->position() - QPointF(border_, border_);
    const int alt = (event->modifiers() & Qt::AltModifier) ? AltHeld : 0;
    emit mousePressed(buttonMask(event->buttons() | event->button()) | alt, at.x(), at.y());
}

void PictureSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    QPointF at = event->position() - QPointF(border_, border_);
    emit mouseDoubleClicked(buttonMask(event->buttons() | event->button()), at.x(), at.y());
}

void PictureSurface::mouseMoveEvent(QMouseEvent* event) {
    QPointF at = event->position() - QPointF(border_, border_);
    const int alt = (event->modifiers() & Qt::AltModifier) ? AltHeld : 0;
    emit mouseMoved(buttonMask(event->buttons()) | alt, at.x(), at.y());
}

void PictureSurface::mouseReleaseEvent(QMouseEvent* event) {
    QPointF at = event->position() - QPointF(border_, border_);
    // buttons() no longer holds the button let go, so button() names it; several held down are
    // released one by one.
    emit mouseReleased(buttonMask(event->button()), at.x(), at.y());
}

} // namespace dat
