#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace dat {

// Lets the main window grow beyond its laid-out size, which is also its smallest: the two
// views take the extra room (half the width each, all the height), and every other control
// keeps its place beside them: right of the primary view it moves with that view's right
// edge, right of the secondary view with that one's, below the views down with their
// bottom edge. A group of controls moves as one, by where the group starts, so that it
// keeps its own arrangement.
class WindowGrowth : public QObject {
    Q_OBJECT
public:
    struct View {
        QWidget* viewport = nullptr;       // the frame
        QWidget* viewportClient = nullptr; // the inner area, inset in the frame
        QWidget* verticalBar = nullptr;    // beside the frame's right edge
        QWidget* horizontalBar = nullptr;  // below the frame (none: it lies in the viewport)
    };

    // client: the window's inner area, laid out at its smallest size; its other direct
    // children are the controls that move, each alone unless one of groups holds it.
    WindowGrowth(QWidget* client, View primary, View secondary,
                 const std::vector<std::vector<QWidget*>>& groups = {});

signals:
    // The views' viewports changed size.
    void viewportsResized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placed {
        QWidget* widget;
        QRect laidOut;
        QPoint groupStart; // the laid-out top left of its group (its own when alone)
    };
    void arrange();

    QWidget* client_;
    QSize smallest_;
    std::vector<Placed> placed_;
    View views_[2];
    QRect viewportsLaidOut_[2];
    QSize shift_{0, 0}; // the growth applied last: controls move by its change
};

} // namespace dat
