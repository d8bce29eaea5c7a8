#include "ui/views/SideBarScrollArea.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace dat {

SideBarScrollArea::SideBarScrollArea(QWidget* parent) : QScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setFocusPolicy(Qt::NoFocus); // a click on the picture leaves the keyboard focus where it was
}

void SideBarScrollArea::useScrollBars(QScrollBar* horizontal, QScrollBar* vertical, bool horizontalOverlay,
                                      bool hideIdleBars) {
    horizontalOverlay_ = horizontalOverlay;
    hideIdleBars_ = hideIdleBars;
    for (QScrollBar* bar : {horizontal, vertical}) {
        // The area moves a bar it is given into its own corner and copies its steps from
        // the bar it replaces: both are put back.
        QWidget* parent = bar->parentWidget();
        const QRect place = bar->geometry();
        const int single = bar->singleStep();
        const int page = bar->pageStep();
        const bool tracking = bar->hasTracking();
        if (bar == horizontal)
            setHorizontalScrollBar(bar);
        else
            setVerticalScrollBar(bar);
        bar->setParent(bar == horizontal && horizontalOverlay ? viewport() : parent);
        bar->setGeometry(place);
        bar->setSingleStep(single);
        bar->setPageStep(page);
        bar->setTracking(tracking);
        bar->show();
    }
    horizontal_ = horizontal;
    vertical_ = vertical;
    fitRanges();
}

QSize SideBarScrollArea::visibleSize() const {
    // The viewport fills the frame's inside, also before a hidden area has laid it out.
    QSize size = contentsRect().size();
    if (horizontalOverlay_ && widget() && widget()->width() > size.width())
        size.setHeight(std::max(0, size.height() - horizontal_->sizeHint().height()));
    return size;
}

QPoint SideBarScrollArea::scroll() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void SideBarScrollArea::setScroll(QPoint scroll) {
    horizontalScrollBar()->setValue(scroll.x());
    verticalScrollBar()->setValue(scroll.y());
}

void SideBarScrollArea::fitRanges() {
    if (!horizontal_ || !widget())
        return;
    const QSize visible = visibleSize();
    const int across = std::max(0, widget()->width() - visible.width());
    const int down = std::max(0, widget()->height() - visible.height());
    horizontal_->setRange(0, across); // a value beyond it is pulled back, and the widget with it
    vertical_->setRange(0, down);
    if (hideIdleBars_) {
        horizontal_->setVisible(across > 0);
        vertical_->setVisible(down > 0);
    }
    if (horizontalOverlay_) {
        const int barHeight = horizontal_->sizeHint().height();
        const QSize inside = contentsRect().size();
        horizontal_->setGeometry(0, inside.height() - barHeight, inside.width(), barHeight);
        horizontal_->raise();
    }
}

bool SideBarScrollArea::event(QEvent* event) {
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::LayoutRequest) {
        // QScrollArea would fit the bars' ranges its own way: this area fits them itself.
        const bool handled = QAbstractScrollArea::event(event); // NOLINT(bugprone-parent-virtual-call)
        fitRanges();
        return handled;
    }
    return QScrollArea::event(event);
}

bool SideBarScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::Resize) {
        fitRanges();
        setAlignment(alignment()); // the widget placed by its alignment again (a small one centred)
        return false;
    }
    return QScrollArea::eventFilter(watched, event);
}

void SideBarScrollArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event); // NOLINT(bugprone-parent-virtual-call): as in event()
    fitRanges();
    setAlignment(alignment());
}

} // namespace dat
