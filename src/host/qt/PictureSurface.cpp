/*
 * Keeps a picture in a 32-bit image and shows it in a Qt widget, inside a border of equal width on
 * each side. Drawing changes the image and asks for a repaint of the part touched; the paint event
 * later puts the image on the screen. The image is kept at the widget's size less twice the
 * border, and is fitted again when either changes. Single pixels take colours with red in the
 * lowest byte, while blocks use Qt's own pixel order. Mouse events leave as signals in picture
 * coordinates.
 */
#include "PictureSurface.h"

#include "host/DatError.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cstring>

namespace dat {

PictureSurface::PictureSurface(QWidget* parent) : QWidget(parent) {
    // Painting covers the whole widget, so Qt need not erase it beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // moves without a button pressed are reported too
    fitImageToWidget();
}

void PictureSurface::setBorderWidth(int pixels) {
    // The widget keeps its outer size, so the picture gives way: in a widget 100 wide, a border of
    // 5 leaves 90 columns.
    border_ = std::max(0, pixels);
    fitImageToWidget();
    update();
}

void PictureSurface::setBackgroundColour(QColor colour) {
    background_ = colour;
    // The colour is part of the image itself, so the change shows by starting the picture afresh;
    // what was drawn is lost.
    clear();
}

void PictureSurface::setOuterGeometry(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    // Qt can hold back the resize event while a widget is hidden. Fitting here lets drawing that
    // follows at once find the new size.
    fitImageToWidget();
}

void PictureSurface::resizePicture(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // The image first, so that the resize event finds it fitting and copies nothing.
    if (image_.width() != width || image_.height() != height || image_.isNull())
        image_ = QImage(width, height, QImage::Format_RGB32);
    // With a border of 3, a picture of 320 by 200 needs a widget of 326 by 206.
    resize(width + 2 * border_, height + 2 * border_);
    // A newly made QImage holds undefined pixels, so it must be filled before it is shown.
    clear();
}

// Keeps the old pixels at the top left, cuts off what no longer fits and fills any new area with
// the background colour. An image that already fits is left alone, so repeated calls cost nothing.
void PictureSurface::fitImageToWidget() {
    int width = std::max(0, this->width() - 2 * border_);
    int height = std::max(0, this->height() - 2 * border_);
    if (image_.width() == width && image_.height() == height && !image_.isNull())
        return;
    QImage fitted(width, height, QImage::Format_RGB32);
    fitted.fill(background_);
    if (!image_.isNull()) {
        QPainter painter(&fitted);
        painter.drawImage(0, 0, image_);
    }
    image_ = std::move(fitted);
}

void PictureSurface::resizeEvent(QResizeEvent*) {
    fitImageToWidget();
}

// Red sits in the lowest byte of colour, so 0x123456 gives red 0x56, green 0x34 and blue 0x12. The
// top byte is ignored.
static QRgb toRgb(uint32_t colour) {
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

void PictureSurface::setPixel(int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = toRgb(colour);
    // The image starts inside the border, so the widget's coordinates lie that much further on.
    update(x + border_, y + border_, 1, 1);
}

// Undoes toRgb, so a colour set with setPixel comes back without its top byte. Colours run from 0
// to 16777215, which leaves -1 free for points outside the picture.
int64_t PictureSurface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return -1;
    QRgb value = reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x];
    return qRed(value) + 256 * qGreen(value) + 65536 * qBlue(value);
}

void PictureSurface::clear() {
    if (image_.isNull())
        return;
    // The colour goes first, so that it shows wherever the background picture does not reach.
    image_.fill(background_);
    if (!backgroundPicture_.isNull()) {
        QPainter painter(&image_);
        painter.drawImage(0, 0, backgroundPicture_);
    }
    update();
}

void PictureSurface::copyFrom(const PictureSurface& source, int x, int y, int width, int height, int sourceX,
                              int sourceY) {
    const QImage& from = source.image();
    // Clip the block to the source, then to this picture.
    if (sourceX < 0) {
        // Moves the target along with the source: sourceX -5, x 10 and width 20 become sourceX 0,
        // x 15 and width 15.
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
    // The block is a copy of its own, so a surface can copy from itself even where the two areas
    // overlap.
    QImage block = from.copy(sourceX, sourceY, width, height).convertToFormat(QImage::Format_RGB32);
    // The stride is counted in pixels, hence the division by the 4 bytes of each.
    fillFrom(reinterpret_cast<const uint32_t*>(block.constBits()), width, height,
             static_cast<int>(block.bytesPerLine() / 4), x, y);
}

// Rows and columns are clipped in the block's own coordinates. With x -4 and width 10 in a picture
// 100 wide, columns 4 to 9 of the block land on picture columns 0 to 5.
void PictureSurface::fillFrom(const uint32_t* argbPixels, int width, int height, int stride, int x, int y) {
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
        // RGB32 wants a top byte of 0xFF. The source's alpha is overwritten, so pixels replace
        // what was there and are not blended.
        for (size_t i = 0; i < count; ++i)
            to[i] = from[i] | 0xFF000000u;
    }
    update(x + firstColumn + border_, y + firstRow + border_, lastColumn - firstColumn, lastRow - firstRow);
}

bool PictureSurface::loadBackgroundPicture(const std::filesystem::path& bitmapFile) {
    QImage picture(QString::fromStdString(bitmapFile.string()));
    // On failure the earlier background and the drawing both stay as they were.
    if (picture.isNull())
        return false;
    setBackgroundPicture(picture);
    return true;
}

void PictureSurface::setBackgroundPicture(const QImage& picture) {
    backgroundPicture_ = picture;
    // Puts the new background in at its own size from the top left, and wipes what was drawn.
    clear();
}

void PictureSurface::removeBackgroundPicture() {
    if (backgroundPicture_.isNull())
        return;
    backgroundPicture_ = QImage();
    clear();
}

void PictureSurface::saveBitmap(const std::filesystem::path& file) const {
    // 24 bits per pixel, as the game's tools expect.
    // Written beside the target and renamed over it, so an earlier file is replaced whole.
    QImage picture = image_.convertToFormat(QImage::Format_RGB888);
    // Until commit succeeds the target is untouched. If a step fails, the exception destroys the
    // QSaveFile, which discards its temporary file.
    QSaveFile output(QString::fromStdString(file.string()));
    if (!output.open(QIODevice::WriteOnly) || !picture.save(&output, "BMP") || !output.commit())
        throw DatError(file.string() + ": the bitmap file could not be written");
}

void PictureSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (border_ > 0) {
        painter.fillRect(rect(), background_);
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.lineWidth = border_;
        frame.midLineWidth = 0;
        frame.state |= QStyle::State_Sunken;
        frame.frameShape = QFrame::Panel;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    } else {
        painter.fillRect(rect(), background_);
    }
    // Drawn last, over the fill, and moved in by the border so that the frame stays visible.
    painter.drawImage(border_, border_, image_);
}

// Adds one bit for each kind of button, so left and right together give 3.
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
    // Signals carry positions relative to the picture, so one over the left or top border comes
    // out negative.
    QPointF at = event->position() - QPointF(border_, border_);
    // Holds the button just pressed together with those already down.
    emit mousePressed(buttonMask(event->buttons() | event->button()), at.x(), at.y());
}

void PictureSurface::mouseMoveEvent(QMouseEvent* event) {
    QPointF at = event->position() - QPointF(border_, border_);
    // The mask is 0 when the mouse moves with no button down.
    emit mouseMoved(buttonMask(event->buttons()), at.x(), at.y());
}

void PictureSurface::mouseReleaseEvent(QMouseEvent* event) {
    QPointF at = event->position() - QPointF(border_, border_);
    // On a release, buttons() no longer includes the button let go, so button() is used; others
    // still held are not reported.
    emit mouseReleased(buttonMask(event->button()), at.x(), at.y());
}

} // namespace dat
