#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <optional>

class QScrollBar;
class QWidget;
class QWheelEvent;

namespace dat {

// Scrolls a view (a picture widget) inside its viewport with two scroll bars: the bars'
// values are the pixels of the view hidden to the left and above. The wheel scrolls
// (Shift+wheel sideways), Ctrl+wheel asks for a zoom step around the pointer, and a drag
// with the middle button, or with the left one while Space is held, pans. Space is left to
// a text box that has the keyboard focus.
class ViewScroller : public QObject {
    Q_OBJECT
public:
    // horizontalOverlay: the horizontal bar lies over the viewport's bottom edge, so the
    // part of the view it covers can be scrolled into sight as well.
    ViewScroller(QWidget* viewport, QWidget* view, QScrollBar* horizontal, QScrollBar* vertical,
                 bool horizontalOverlay, QObject* parent = nullptr);

    // Call after the view changed size: the ranges end where the view's edge meets the
    // viewport's, and a bar shows only when there is something to scroll to.
    void updateRange();
    // The part of the viewport the view shows through.
    QSize visibleSize() const;
    // Scrolls so that the view point now under viewportPoint stays under it after the
    // zoom goes from before to after (call once the view has its new size).
    void keepPointAcrossZoom(QPointF viewportPoint, QPoint scrollBefore, double before, double after);
    QPoint scroll() const;
    void setScroll(QPoint scroll);

    // Set while Space is held over the window: a left drag then pans.
    void setSpacePanning(bool on) { spaceHeld_ = on; }
    bool panning() const { return panFrom_.has_value(); }

signals:
    // Ctrl+wheel: +1 a step in, -1 out; the pointer in viewport pixels.
    void zoomStepRequested(int direction, QPointF viewportPoint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wheel(const QWheelEvent& event, QObject* watched);
    void place();

    // Watched application-wide, so the widgets may be gone while the scroller is not.
    QPointer<QWidget> viewport_;
    QPointer<QWidget> view_;
    QPointer<QWidget> frame_;
    QScrollBar* horizontal_;
    QScrollBar* vertical_;
    bool horizontalOverlay_;
    bool spaceHeld_ = false;
    std::optional<QPointF> panFrom_; // global position the pan reached last
};

} // namespace dat
