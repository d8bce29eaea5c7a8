/*
 * Turns wheel, Space and mouse events into scroll bar values, and bar values into the position of
 * the view inside its viewport. The bars hold the scroll state: wheel steps, pans and zoom
 * corrections set their values, and place() moves the view to match. Zooming is merely requested
 * by signal; the receiver resizes the view, calls updateRange(), then keepPointAcrossZoom(). That
 * order matters, because the bars clip values to their current range.
 */
#include "ui/ViewScroller.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace dat {

namespace {

// A widget that takes a typed space as text: Space is left to it.
bool TakesTypedText(const QWidget* widget) {
    // With no focused widget nobody is typing, so Space may start a pan.
    if (!widget)
        return false;
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return box->isEditable();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    // QPlainTextEdit does not derive from QTextEdit and needs its own test.
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return false;
}

} // namespace

ViewScroller::ViewScroller(QWidget* viewport, QWidget* view, QScrollBar* horizontal, QScrollBar* vertical,
                           bool horizontalOverlay, QObject* parent)
    : QObject(parent), viewport_(viewport), view_(view), frame_(viewport->parentWidget()),
      horizontal_(horizontal), vertical_(vertical), horizontalOverlay_(horizontalOverlay) {
    // The application-wide filter sees these widgets' events first; an event it takes does not
    // come here a second time.
    for (QWidget* part : {view, viewport, viewport->parentWidget()})
        if (part)
            part->installEventFilter(this);
    // Space reaches whichever widget has the keyboard focus: it is watched application-wide
    // and taken only while the pointer is over this viewport.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    connect(horizontal_, &QScrollBar::valueChanged, this, [this] { place(); });
    connect(vertical_, &QScrollBar::valueChanged, this, [this] { place(); });
}

// The overlay bar costs height only when the view is wider than the viewport: 400x300 with a 500
// wide view and a 17 high bar leaves 400x283.
QSize ViewScroller::visibleSize() const {
    QSize size = viewport_->size();
    if (horizontalOverlay_ && view_->width() > size.width())
        size.setHeight(std::max(0, size.height() - horizontal_->sizeHint().height()));
    return size;
}

void ViewScroller::updateRange() {
    const QSize visible = visibleSize();
    // Continuing that case, a view 500x290 can scroll 100 across and 7 down, although 290 would
    // fit into the full 300.
    const int across = std::max(0, view_->width() - visible.width());
    const int down = std::max(0, view_->height() - visible.height());
    horizontal_->setRange(0, across); // a value beyond it is pulled back, and the view with it
    vertical_->setRange(0, down);
    horizontal_->setVisible(across > 0);
    vertical_->setVisible(down > 0);
    if (horizontalOverlay_) {
        const int barHeight = horizontal_->sizeHint().height();
        horizontal_->setGeometry(0, viewport_->height() - barHeight, viewport_->width(), barHeight);
        horizontal_->raise();
    }
    // The bars signal only a changed value, so the view is placed here even when both values
    // stayed the same.
    place();
}

QPoint ViewScroller::scroll() const {
    return {horizontal_->value(), vertical_->value()};
}

void ViewScroller::setScroll(QPoint scroll) {
    horizontal_->setValue(scroll.x());
    vertical_->setValue(scroll.y());
    place();
}

// before and after are screen pixels per picture pixel. With scroll 100, pointer 50 and a change
// from 2 to 4, the point is (100 + 50) / 2 = 75, and the new scroll is 75 * 4 - 50 = 250.
void ViewScroller::keepPointAcrossZoom(QPointF viewportPoint, QPoint scrollBefore, double before,
                                       double after) {
    if (before <= 0 || after <= 0)
        return;
    const auto keep = [&](int scroll, double pointer) {
        return static_cast<int>(std::lround((scroll + pointer) / before * after - pointer));
    };
    setScroll({keep(scrollBefore.x(), viewportPoint.x()), keep(scrollBefore.y(), viewportPoint.y())});
}

void ViewScroller::place() {
    view_->move(-horizontal_->value(), -vertical_->value());
}

bool ViewScroller::wheel(const QWheelEvent& event, QObject* watched) {
    if (event.modifiers() & Qt::ControlModifier) {
        // The horizontal delta stands in when the vertical one is 0. An event with neither is
        // still taken, so Ctrl+wheel never scrolls.
        const int delta = event.angleDelta().y() != 0 ? event.angleDelta().y() : event.angleDelta().x();
        if (delta == 0)
            return true;
        QPointF at = event.position();
        // The position is relative to the widget that got the event. For a view scrolled by 100, x
        // = 150 in the view becomes 50 in the viewport.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget != viewport_)
            at = at + QPointF(widget->mapTo(widget->window(), QPoint()) -
                              viewport_->mapTo(viewport_->window(), QPoint()));
        emit zoomStepRequested(delta > 0 ? 1 : -1, at);
        return true;
    }
    QPoint delta = event.angleDelta();
    if ((event.modifiers() & Qt::ShiftModifier) && delta.x() == 0)
        delta = QPoint(delta.y(), 0); // Shift+wheel scrolls sideways
    // One notch (120) moves as far as one arrow click.
    if (delta.x() != 0)
        horizontal_->setValue(horizontal_->value() - delta.x() * horizontal_->singleStep() / 120);
    // A positive delta lowers the value and shows what lies above: with a single step of 20, a
    // delta of 120 moves 20 pixels and 60 moves 10.
    if (delta.y() != 0)
        vertical_->setValue(vertical_->value() - delta.y() * vertical_->singleStep() / 120);
    return true;
}

bool ViewScroller::eventFilter(QObject* watched, QEvent* event) {
    // Both pointers turn null when their widgets are destroyed, while application events may still
    // arrive.
    if (!viewport_ || !view_)
        return false;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier)
            return false;
        if (event->type() == QEvent::KeyPress) {
            // Pointer and focus matter only when a hold starts. Once Space is held, its repeats
            // are taken wherever the pointer is.
            if (!spaceHeld_ && (!viewport_->underMouse() || TakesTypedText(QApplication::focusWidget())))
                return false;
            // A repeat without a fresh press over the viewport is swallowed but starts no hold.
            if (!key->isAutoRepeat() && !spaceHeld_) {
                spaceHeld_ = true;
                viewport_->setCursor(Qt::OpenHandCursor);
            }
            return true;
        }
        // Key repeat sends releases too; these are swallowed without ending the hold. A release
        // that belongs to no hold passes on.
        if (!spaceHeld_ || key->isAutoRepeat())
            return spaceHeld_;
        spaceHeld_ = false;
        viewport_->unsetCursor();
        return true;
    }
    // The application-wide filter brings events of all widgets; wheel and mouse are handled for
    // these three alone.
    if (watched != view_ && watched != viewport_ && watched != frame_)
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        event->accept();
        return wheel(*static_cast<QWheelEvent*>(event), watched);
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::MiddleButton || (mouse->button() == Qt::LeftButton && spaceHeld_)) {
            // Global coordinates are used because the view moves under the pointer, which would
            // shift local ones.
            panFrom_ = mouse->globalPosition();
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        if (!panFrom_)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF moved = mouse->globalPosition() - *panFrom_;
        panFrom_ = mouse->globalPosition();
        // Bars track whole pixels: the rest of a move is carried to the next one.
        const QPoint step = moved.toPoint();
        // A move of 2.6 scrolls 3 and leaves -0.4; the next 2.6 then counts as 2.2 and scrolls 2,
        // so the rounding never adds up.
        panFrom_ = *panFrom_ - (moved - QPointF(step));
        // Subtracted so that the picture follows the pointer: dragging right lowers the scroll.
        setScroll(scroll() - step);
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Releasing any button ends the pan, while letting go of Space during a drag does not.
        if (!panFrom_)
            return false;
        panFrom_.reset();
        return true;
    default:
        return false;
    }
}

} // namespace dat
