/*
 * Describes a sunken panel from the widget's current state and rectangle and lets the widget's own
 * style paint it, so the edge follows the active style.
 */
#include "ui/widgets/SunkenFrame.h"

#include <QFrame>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

namespace dat {

void DrawSunkenFrame(QPainter& painter, const QWidget& widget, int lineWidth) {
    QStyleOptionFrame frame;
    frame.initFrom(&widget);
    frame.lineWidth = lineWidth;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    frame.frameShape = QFrame::Panel;
    widget.style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, &widget);
}

} // namespace dat
