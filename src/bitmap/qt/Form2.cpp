/*
 * Nests the canvas inside the viewport, so that scrolling only moves the canvas to a negative
 * offset while the viewport clips it. appendTile paints into the canvas and saveCollage writes the
 * canvas's image, so the scroll position has no bearing on either. The label has no click signal
 * of its own: eventFilter turns its mouse events into the bold highlight and the save, and
 * mouseMoveEvent takes the highlight away again.
 */
#include "Form2.h"

#include "bitmap/BitmapWriter.h"
#include "bitmap/CollagePlacement.h"
#include "host/DatError.h"
#include "host/Folders.h"
#include "host/qt/PictureSurface.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace dat {

namespace {

// The window was drawn in twips; the screen works at 15 twips a pixel.
constexpr int TwipsPerPixel = 15;
// Integer division drops a remainder; the sizes used here are multiples of 15, so 5100 gives
// exactly 340.
constexpr int pixels(int twips) {
    return twips / TwipsPerPixel;
}

// Large changes are 16-bit values.
int asLargeChange(int value) {
    // A height of 0 becomes 1, so that a page step still moves the bar, and 40000 becomes 32767.
    return std::clamp(value, 1, int{std::numeric_limits<int16_t>::max()});
}

} // namespace

Form2::Form2(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("Form2");
    setWindowTitle("Form2");
    resize(pixels(5100), pixels(3195));
    // Without tracking, moves arrive only while a button is held, and leaving the label would not
    // end its highlight.
    setMouseTracking(true);

    Picture1 = new PictureSurface(this);
    Picture1->setObjectName("Picture1");
    Picture1->setOuterGeometry(0, 0, pixels(4500), pixels(2700));

    Picture2 = new PictureSurface(Picture1);
    Picture2->setObjectName("Picture2");
    Picture2->setBackgroundColour(Qt::white);
    Picture2->setOuterGeometry(pixels(360), pixels(240), pixels(1455), pixels(1215));

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName("VScroll1");
    VScroll1->setGeometry(pixels(4560), 0, pixels(255), pixels(2655));

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName("HScroll1");
    HScroll1->setGeometry(0, pixels(2760), pixels(4455), pixels(255));

    for (QScrollBar* bar : {HScroll1, VScroll1}) {
        bar->setSingleStep(1);
        bar->setPageStep(1);
    }

    Label1 = new QLabel("Save", this);
    Label1->setObjectName("Label1");
    Label1->move(pixels(4560), pixels(2760));
    Label1->adjustSize();
    Label1->setMouseTracking(true);
    Label1->installEventFilter(this);

    // Load: the canvas fills the grid's 960 x 800 pixels from the viewport's corner, and
    // the scroll bars sit against the viewport with the travel the canvas leaves.
    Picture1->move(0, 0);
    Picture2->move(0, 0);
    Picture2->resizePicture(CollageWidth, CollageHeight);
    // Bars and ranges are worked out from the viewport's geometry, so it has to be in place first:
    // 300 pixels wide, it leaves 960 - 300 = 660 to scroll.
    HScroll1->move(Picture1->x(), Picture1->y() + Picture1->height());
    HScroll1->setRange(0, CollageWidth - Picture1->width());
    VScroll1->move(Picture1->x() + Picture1->width(), Picture1->y());
    VScroll1->setRange(0, CollageHeight - Picture1->height());

    // Each bar changes one coordinate and keeps the other, so the two scroll independently; at 660
    // the canvas lies at x = -660.
    connect(HScroll1, &QScrollBar::valueChanged, this,
            [this](int value) { Picture2->move(-value, Picture2->y()); });
    connect(VScroll1, &QScrollBar::valueChanged, this,
            [this](int value) { Picture2->move(Picture2->x(), -value); });
}

void Form2::appendTile(const QImage& primaryView, int k) {
    const int w = primaryView.width();
    const int h = primaryView.height();
    const TilePoint corner = TilePosition(k, w, h);
    // An empty view or a tile wholly off the canvas paints nothing, but the page steps below still
    // follow its size.
    if (w > 0 && h > 0 && TileTouchesCanvas(corner, w, h)) {
        // A corner of a tile that touches the canvas lies within a tile's size of it.
        QImage tile = primaryView.convertToFormat(QImage::Format_RGB32);
        // The stride is counted in pixels, four bytes each in RGB32: 1280 bytes a line are passed
        // as 320.
        Picture2->fillFrom(reinterpret_cast<const uint32_t*>(tile.constBits()), w, h,
                           static_cast<int>(tile.bytesPerLine() / 4), static_cast<int>(corner.x),
                           static_cast<int>(corner.y));
    }
    Picture2->update();
    VScroll1->setPageStep(asLargeChange(h));
    HScroll1->setPageStep(asLargeChange(w));
}

void Form2::saveCollage() {
    const QImage& picture = Picture2->image();
    try {
        WriteBitmap24(ProgramFolder() / "collage.bmp", picture.width(), picture.height(),
                      reinterpret_cast<const uint32_t*>(picture.constBits()), picture.bytesPerLine() / 4);
    } catch (const DatError& error) {
        const QString text = QString::fromStdString(error.what());
        if (messageSink)
            messageSink(text);
        else
            QMessageBox::warning(this, QApplication::applicationDisplayName(), text);
    }
}

void Form2::setLabelBold(bool bold) {
    QFont font = Label1->font();
    // Moves come in a stream, so an unchanged weight returns before the font is set and the label
    // measured again.
    if (font.bold() == bold)
        return;
    font.setBold(bold);
    Label1->setFont(font);
    Label1->adjustSize();
}

void Form2::mouseMoveEvent(QMouseEvent* event) {
    // Moves over the viewport and the scroll bars reach the form too; only the bare
    // form turns the label back to normal.
    if (childAt(event->position().toPoint()) == nullptr)
        setLabelBold(false);
    QWidget::mouseMoveEvent(event);
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label1) {
        if (event->type() == QEvent::MouseMove) {
            setLabelBold(true);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress)
            return true; // the release that follows makes the click
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The label keeps the mouse from press to release, so the release can lie outside it;
            // dragging off before letting go cancels the save.
            if (mouse->button() == Qt::LeftButton && Label1->rect().contains(mouse->position().toPoint()))
                saveCollage();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dat
