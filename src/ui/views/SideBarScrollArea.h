#pragma once

#include <QScrollArea>
#include <QSize>

class QScrollBar;

namespace dat {

// A scroll area whose bars are widgets of the window's own layout: they stand where the
// layout put them, beside the area's frame (or over its viewport's bottom edge), instead
// of inside it. The ranges end where the widget's edge meets the viewport's, and the
// bars keep the steps their owner gives them.
class SideBarScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit SideBarScrollArea(QWidget* parent = nullptr);

    // Takes the bars over for scrolling, leaving them where they stand. horizontalOverlay:
    // the horizontal bar lies over the viewport's bottom edge, so the part of the widget
    // it covers can be scrolled into sight as well. hideIdleBars: a bar shows only when
    // there is something to scroll to.
    void useScrollBars(QScrollBar* horizontal, QScrollBar* vertical, bool horizontalOverlay,
                       bool hideIdleBars);

    // The part of the viewport the widget shows through.
    QSize visibleSize() const;
    QPoint scroll() const;
    void setScroll(QPoint scroll);
    // The ranges and the bars' visibility after the widget or the viewport changed size.
    void fitRanges();

protected:
    // QScrollArea would size the ranges to the viewport and set its own steps.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollBar* horizontal_ = nullptr;
    QScrollBar* vertical_ = nullptr;
    bool horizontalOverlay_ = false;
    bool hideIdleBars_ = false;
};

} // namespace dat
