/*
 * Spreads the room a window gains over its two viewports and moves the other controls along. The
 * constructor records the laid-out geometry of everything once; each resize of the client then
 * reaches arrange() through the event filter. Controls move by the difference between the new
 * growth and the one in shift_, while viewports and the long sides of the bars are computed from
 * the recorded layout.
 */
#include "ui/WindowGrowth.h"

#include <QEvent>
#include <QWidget>

#include <map>

namespace dat {

WindowGrowth::WindowGrowth(QWidget* client, View primary, View secondary,
                           const std::vector<std::vector<QWidget*>>& groups)
    : QObject(client), client_(client), smallest_(client->size()), views_{primary, secondary} {
    for (int i = 0; i < 2; ++i)
        viewportsLaidOut_[i] = views_[i].viewport->geometry();
    std::map<QWidget*, QPoint> groupStart;
    // The group's top left is that of the rectangle around all its widgets, so each member gets
    // the same move in arrange().
    for (const std::vector<QWidget*>& group : groups) {
        QRect bounds;
        for (QWidget* widget : group)
            bounds |= widget->geometry();
        for (QWidget* widget : group)
            groupStart[widget] = bounds.topLeft();
    }
    // Only children present now are recorded: one added to the client later is not moved. Child
    // windows such as dialogs are left out.
    for (QObject* child : client_->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) {
            const auto grouped = groupStart.find(widget);
            const QPoint start = grouped != groupStart.end() ? grouped->second : widget->pos();
            placed_.push_back({widget, widget->geometry(), start});
        }
    client_->setMinimumSize(smallest_);
    client_->installEventFilter(this);
}

bool WindowGrowth::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize)
        arrange();
    // Returning false lets the client handle the resize itself as well.
    return false;
}

void WindowGrowth::arrange() {
    // A client smaller than its layout counts as no growth, so nothing shrinks below the laid-out
    // size.
    const QSize growth = (client_->size() - smallest_).expandedTo(QSize(0, 0));
    if (growth == shift_)
        return;
    // An odd pixel goes to the secondary view: a growth of 101 gives 50 and 51.
    const int primaryWider = growth.width() / 2;
    const int secondaryWider = growth.width() - primaryWider;
    const int taller = growth.height();
    // Halved the same way as primaryWider, so that rounding cannot add up over many resizes: from
    // 100 to 101 the primary edge moves by 50 - 50 = 0.
    const int lastPrimaryWider = shift_.width() / 2;
    const QSize last = shift_;
    shift_ = growth;

    const QRect primary = viewportsLaidOut_[0];
    const QRect secondary = viewportsLaidOut_[1];
    for (const Placed& placed : placed_) {
        QWidget* widget = placed.widget;
        const QRect& at = placed.laidOut;
        if (widget == views_[0].viewport || widget == views_[1].viewport)
            continue;
        // Moved by the change since the last arrangement, so that positions set at run
        // time (the index labels) keep their offsets.
        const QPoint start = placed.groupStart;
        int moveX = 0;
        // The secondary edge is tested first, since a control beyond it is usually beyond the
        // primary edge too and must move by the whole width.
        if (start.x() >= secondary.left() + secondary.width() - 1)
            moveX = growth.width() - last.width();
        else if (start.x() >= primary.left() + primary.width() - 1)
            moveX = primaryWider - lastPrimaryWider;
        const int moveY = start.y() >= primary.top() + primary.height() - 1 ? taller - last.height() : 0;
        QRect now = widget->geometry().translated(moveX, moveY);
        if (widget == views_[0].verticalBar || widget == views_[1].verticalBar)
            now.setHeight(at.height() + taller);
        if (widget == views_[0].horizontalBar)
            now.setWidth(at.width() + primaryWider);
        widget->setGeometry(now);
    }
    const int wider[2] = {primaryWider, secondaryWider};
    for (int i = 0; i < 2; ++i) {
        const QRect laidOut = viewportsLaidOut_[i];
        QRect grown(laidOut.topLeft(), laidOut.size() + QSize(wider[i], taller));
        // The secondary viewport also starts further right, by what the primary one gained.
        if (i == 1)
            grown.translate(primaryWider, 0);
        views_[i].viewport->setGeometry(grown);
        if (QWidget* inner = views_[i].viewportClient) {
            // The inner widget's x serves as the margin on all four sides.
            const int inset = inner->x();
            inner->setGeometry(inset, inset, grown.width() - 2 * inset, grown.height() - 2 * inset);
        }
    }
    emit viewportsResized();
}

} // namespace dat
