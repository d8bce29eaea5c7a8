/*
 * Lays out a small top-level window around a white canvas, copies tiles onto it and writes it to
 * disk as a bitmap. The constructor sets the smallest layout, and each resize adds the window's
 * growth to those same numbers. A tile's pixels go from appendTile straight into the canvas's
 * image, which saveCollage later reads back. "Save" is a plain label, so an event filter supplies
 * its click and its bold look.
 */
#include "CollageWindow.h"

#include "bitmap/BitmapWriter.h"
#include "bitmap/CollagePlacement.h"
#include "host/DatError.h"
#include "host/Folders.h"
#include "ui/views/SideBarScrollArea.h"
#include "ui/widgets/PictureSurface.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace dat {

namespace {

// The window was drawn in twips; the screen works at 15 twips a pixel.
constexpr int TwipsPerPixel = 15;
constexpr int pixels(int twips) {
    return twips / TwipsPerPixel;
}

// Large changes are 16-bit values.
int asLargeChange(int value) {
    // At least 1, at most 32767: a picture 40000 pixels wide gives a step of 32767, an empty one a
    // step of 1.
    return std::clamp(value, 1, int{std::numeric_limits<int16_t>::max()});
}

} // namespace

CollageWindow::CollageWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("collageWindow");
    setWindowTitle("Collage");
    resize(pixels(5100), pixels(3195));
    setMouseTracking(true);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close); // as a floating window closes

    viewport_ = new SideBarScrollArea(this);
    viewport_->setObjectName("collageViewport");
    viewport_->setFrameShape(QFrame::NoFrame);
    viewport_->setGeometry(0, 0, pixels(4500), pixels(2700));

    canvas_ = new PictureSurface;
    canvas_->setObjectName("collageCanvas");
    canvas_->setBackgroundColour(Qt::white);

    verticalBar_ = new QScrollBar(Qt::Vertical, this);
    verticalBar_->setObjectName("collageVerticalBar");
    verticalBar_->setGeometry(pixels(4560), 0, pixels(255), pixels(2655));

    horizontalBar_ = new QScrollBar(Qt::Horizontal, this);
    horizontalBar_->setObjectName("collageHorizontalBar");
    horizontalBar_->setGeometry(0, pixels(2760), pixels(4455), pixels(255));

    // Both steps start at one pixel; useScrollBars keeps them, and appendTile later sets the page
    // step to the tile's size.
    for (QScrollBar* bar : {horizontalBar_, verticalBar_}) {
        bar->setSingleStep(1);
        bar->setPageStep(1);
    }

    saveLabel_ = new QLabel("Save", this);
    saveLabel_->setObjectName("saveLabel");
    saveLabel_->move(pixels(4560), pixels(2760));
    saveLabel_->adjustSize();
    saveLabel_->setMouseTracking(true);
    saveLabel_->installEventFilter(this);

    // Load: the canvas fills the grid's 960 x 800 pixels from the viewport's corner, and
    // the scroll bars sit against the viewport with the travel the canvas leaves.
    canvas_->resizePicture(CollageWidth, CollageHeight);
    viewport_->setWidget(canvas_);
    // The bars move to y 180 and x 300, the viewport's edges, before useScrollBars, which records
    // where each bar stands and puts it back there.
    horizontalBar_->move(viewport_->x(), viewport_->y() + viewport_->height());
    verticalBar_->move(viewport_->x() + viewport_->width(), viewport_->y());
    viewport_->useScrollBars(horizontalBar_, verticalBar_, false, false);

    // 340 x 213 is also the base that resizeEvent measures growth from, so it has to match the
    // numbers the widgets were placed with.
    setMinimumSize(size()); // the laid-out size is the smallest
}

void CollageWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A window of 440 x 263 has grown by 100 x 50: the viewport becomes 400 x 230, the bars 397
    // wide and 227 high, and "Save" moves to 404, 234. A negative growth counts as zero.
    const QSize growth = (size() - minimumSize()).expandedTo(QSize(0, 0));
    viewport_->setGeometry(0, 0, pixels(4500) + growth.width(), pixels(2700) + growth.height());
    horizontalBar_->setGeometry(0, viewport_->height(), pixels(4455) + growth.width(),
                                horizontalBar_->height());
    verticalBar_->setGeometry(viewport_->width(), 0, verticalBar_->width(), pixels(2655) + growth.height());
    saveLabel_->move(pixels(4560) + growth.width(), pixels(2760) + growth.height());
    viewport_->fitRanges(); // also while the window is hidden, before the area has had its resize
}

bool CollageWindow::appendTile(const QImage& primaryView, CollageLayout& layout) {
    const int w = primaryView.width();
    const int h = primaryView.height();
    std::optional<TilePoint> corner = layout.place(w, h);
    if (!corner && !holdsTiles_) {
        // Nothing drawn yet means the full layout describes an earlier canvas, so it is started
        // afresh and asked once more. A tile refused again returns false, with the caller's layout
        // left in its new state.
        layout = CollageLayout();
        corner = layout.place(w, h);
    }
    if (!corner)
        return false;
    holdsTiles_ = true;
    // Converted to four bytes a pixel, which the cast below relies on; fillFrom counts its stride
    // in pixels, hence bytesPerLine / 4.
    QImage tile = primaryView.convertToFormat(QImage::Format_RGB32);
    canvas_->fillFrom(reinterpret_cast<const uint32_t*>(tile.constBits()), w, h,
                      static_cast<int>(tile.bytesPerLine() / 4), static_cast<int>(corner->x),
                      static_cast<int>(corner->y));
    canvas_->update();
    verticalBar_->setPageStep(asLargeChange(h));
    horizontalBar_->setPageStep(asLargeChange(w));
    return true;
}

void CollageWindow::saveCollage() {
    const QImage& picture = canvas_->image();
    const std::filesystem::path file = (outputFolder ? outputFolder() : ProgramFolder()) / "collage.bmp";
    try {
        // The check comes before the write, so a DatError it throws skips the write altogether.
        const KeptFile archive = keptFile ? keptFile() : KeptFile{};
        RefuseReplacingKeptFile(file, archive);
        WriteBitmap24(file, picture.width(), picture.height(),
                      reinterpret_cast<const uint32_t*>(picture.constBits()), picture.bytesPerLine() / 4,
                      archive);
        if (statusSink)
            statusSink("Saved the collage as " + QString::fromStdString(file.string()));
    } catch (const DatError& error) {
        const QString text = QString::fromStdString(error.what());
        if (messageSink)
            messageSink(text);
        else
            QMessageBox::warning(this, QApplication::applicationDisplayName(), text);
    }
}

// Called on each move over the label, so an unchanged weight returns early.
void CollageWindow::setLabelBold(bool bold) {
    QFont font = saveLabel_->font();
    if (font.bold() == bold)
        return;
    font.setBold(bold);
    saveLabel_->setFont(font);
    // Bold text is wider: without a new size the label would cut it off.
    saveLabel_->adjustSize();
}

void CollageWindow::mouseMoveEvent(QMouseEvent* event) {
    // Moves over the viewport and the scroll bars reach the form too; only the bare
    // form turns the label back to normal.
    if (childAt(event->position().toPoint()) == nullptr)
        setLabelBold(false);
    QWidget::mouseMoveEvent(event);
}

bool CollageWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == saveLabel_) {
        if (event->type() == QEvent::MouseMove) {
            setLabelBold(true);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress)
            return true; // the release that follows makes the click
        // The label holds the mouse from press to release, so a release may lie outside it;
        // dragging off the label before letting go cancels the save.
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && saveLabel_->rect().contains(mouse->position().toPoint()))
                saveCollage();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dat
