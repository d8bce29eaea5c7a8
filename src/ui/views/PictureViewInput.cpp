// The picture view's pointer and keys: the wheel scrolls (Shift+wheel sideways), Ctrl+wheel
// steps the zoom around the pointer, and a drag with the middle button, or with the left
// one while Space is held, pans. Space is left to a text box that has the keyboard focus.
#include "ui/ViewZoom.h"
#include "ui/views/PictureCanvas.h"
#include "ui/views/PictureView.h"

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

#include <functional>
#include <utility>

namespace dat {

namespace {

// A widget that takes a typed space as text: Space is left to it.
bool TakesTypedText(const QWidget* widget) {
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
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return false;
}

// Hands Space, which reaches whichever widget has the keyboard focus, to a view.
class SpaceKeyFilter : public QObject {
public:
    SpaceKeyFilter(std::function<bool(QEvent*)> take, QObject* parent)
        : QObject(parent), take_(std::move(take)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        return (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && take_(event);
    }

private:
    std::function<bool(QEvent*)> take_;
};

// The buttons the editing commands tell apart.
constexpr Qt::MouseButtons KnownButtons = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;

} // namespace

void PictureView::watchSpaceKey() {
    // Watched application-wide and taken only while the pointer is over this view.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(
            new SpaceKeyFilter([this](QEvent* event) { return spaceKey(event); }, this));
}

void PictureView::emitCellEvent(const QMouseEvent& mouse) {
    // A press tells the buttons held with the one pressed, a release the one released.
    switch (mouse.type()) {
    case QEvent::MouseButtonPress:
        emit cellPressed({canvas_->cellAt(mouse.position()),
                          (mouse.buttons() | mouse.button()) & KnownButtons, mouse.modifiers()});
        break;
    case QEvent::MouseMove: {
        const QPoint cell = canvas_->cellAt(mouse.position());
        canvas_->setPointerCell(cell);
        emit pointerOver(cell);
        // Moves without a button held reach the tools no more than before tracking was on.
        if (mouse.buttons() != Qt::NoButton)
            emit cellMoved({cell, mouse.buttons() & KnownButtons, mouse.modifiers()});
        break;
    }
    case QEvent::MouseButtonRelease:
        emit cellReleased(
            {canvas_->cellAt(mouse.position()), mouse.button() & KnownButtons, mouse.modifiers()});
        break;
    default:
        break;
    }
}

bool PictureView::wheel(const QWheelEvent& event, QObject* watched) {
    if (event.modifiers() & Qt::ControlModifier) {
        const int delta = event.angleDelta().y() != 0 ? event.angleDelta().y() : event.angleDelta().x();
        if (delta == 0)
            return true;
        QPointF at = event.position();
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget != viewport())
            at += QPointF(widget->mapTo(this, QPoint()) - viewport()->mapTo(this, QPoint()));
        emit activated();
        setZoom(NextZoomStep(zoom_, delta > 0 ? 1 : -1), at);
        return true;
    }
    QPoint delta = event.angleDelta();
    if ((event.modifiers() & Qt::ShiftModifier) && delta.x() == 0)
        delta = QPoint(delta.y(), 0); // Shift+wheel scrolls sideways
    // One notch (120) moves as far as one arrow click.
    QScrollBar* across = horizontalScrollBar();
    QScrollBar* down = verticalScrollBar();
    if (delta.x() != 0)
        across->setValue(across->value() - delta.x() * across->singleStep() / 120);
    if (delta.y() != 0)
        down->setValue(down->value() - delta.y() * down->singleStep() / 120);
    return true;
}

bool PictureView::spaceKey(QEvent* event) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier)
        return false;
    if (event->type() == QEvent::KeyPress) {
        if (!spaceHeld_ && (!viewport()->underMouse() || TakesTypedText(QApplication::focusWidget())))
            return false;
        if (!key->isAutoRepeat() && !spaceHeld_) {
            spaceHeld_ = true;
            viewport()->setCursor(Qt::OpenHandCursor);
        }
        return true;
    }
    if (!spaceHeld_ || key->isAutoRepeat())
        return spaceHeld_;
    spaceHeld_ = false;
    viewport()->unsetCursor();
    return true;
}

bool PictureView::panEvent(QEvent* event) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::MiddleButton || (mouse->button() == Qt::LeftButton && spaceHeld_)) {
            panFrom_ = mouse->globalPosition();
            return true;
        }
        return false;
    case QEvent::MouseMove: {
        if (!panFrom_)
            return false;
        const QPointF moved = mouse->globalPosition() - *panFrom_;
        // Bars track whole pixels: the rest of a move is carried to the next one.
        const QPoint step = moved.toPoint();
        panFrom_ = mouse->globalPosition() - (moved - QPointF(step));
        setScroll(scroll() - step);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!panFrom_)
            return false;
        panFrom_.reset();
        return true;
    default:
        return false;
    }
}

bool PictureView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != canvas_ && watched != viewport() && watched != this)
        return SideBarScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel:
        event->accept();
        return wheel(*static_cast<QWheelEvent*>(event), watched);
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (panEvent(event))
            return true;
        if (watched == canvas_)
            emitCellEvent(*static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::Leave:
        if (watched == canvas_)
            emit pointerLeft();
        break;
    default:
        break;
    }
    return SideBarScrollArea::eventFilter(watched, event);
}

} // namespace dat
