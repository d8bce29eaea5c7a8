/*
 * Gives each tool bar glyph two forms: an icon name to look up in the desktop's theme, and a line
 * drawing used when the theme has no such icon. DrawnToolBarIcon runs DrawGlyph once per pixmap
 * size and collects the results in one icon, which ToolBarIcon passes to Qt as the fallback. A new
 * glyph needs a case in both switches, as neither has a default branch.
 */
#include "ui/workspace/ToolBarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace dat {

namespace {

// The freedesktop names the themes use.
const char* ThemeName(ToolBarGlyph glyph) {
    switch (glyph) {
    case ToolBarGlyph::Pen:
        return "draw-freehand";
    case ToolBarGlyph::ReplaceColour:
        return "color-management";
    case ToolBarGlyph::Fill:
        return "color-fill";
    case ToolBarGlyph::Line:
        return "draw-line";
    case ToolBarGlyph::Rectangle:
        return "draw-rectangle";
    case ToolBarGlyph::Select:
        return "edit-select";
    case ToolBarGlyph::Eraser:
        return "draw-eraser";
    case ToolBarGlyph::ZoomIn:
        return "zoom-in";
    case ToolBarGlyph::ZoomOut:
        return "zoom-out";
    case ToolBarGlyph::Fit:
        return "zoom-fit-best";
    case ToolBarGlyph::Grid:
        return "view-grid";
    case ToolBarGlyph::Flip:
        return "object-flip-horizontal";
    }
    // Reached only by a value that has no case above.
    return "";
}

// Drawn on a 24 x 24 square, scaled to the pixmap's side.
void DrawGlyph(QPainter& painter, ToolBarGlyph glyph, const QColor& ink) {
    // The width is in units of the 24 x 24 square and scales with the painter: 4 pixels on a 48
    // pixel icon, about 1.3 on a 16 pixel one.
    QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Shared by both zoom glyphs, which add their strokes around the lens centre (10, 10). The
    // handle starts about 7.1 units from that centre, just outside the radius of 6.5.
    const auto magnifier = [&painter] {
        painter.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        painter.drawLine(QPointF(15, 15), QPointF(21, 21));
    };
    switch (glyph) {
    case ToolBarGlyph::Pen:
        painter.drawPolygon(
            QPolygonF({QPointF(5, 19), QPointF(6, 15), QPointF(16, 5), QPointF(19, 8), QPointF(9, 18)}));
        painter.drawLine(QPointF(14, 7), QPointF(17, 10));
        break;
    case ToolBarGlyph::ReplaceColour:
        painter.setBrush(ink);
        painter.drawRect(QRectF(3, 3, 8, 8));
        // The brush is cleared again so that the second square is only an outline.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(13, 13, 8, 8));
        painter.drawLine(QPointF(15, 5), QPointF(19, 9));
        painter.drawLine(QPointF(19, 9), QPointF(19, 5));
        painter.drawLine(QPointF(5, 15), QPointF(9, 19));
        break;
    case ToolBarGlyph::Fill: {
        painter.drawPolygon(QPolygonF({QPointF(4, 11), QPointF(11, 4), QPointF(18, 11), QPointF(11, 18)}));
        // Two curves mirrored about x = 20 run down from (20, 14) to (20, 21) and back up. The
        // control points at x = 23 only pull the curve, which itself reaches about 22.25 and so
        // stays inside the square with its outline.
        QPainterPath drop;
        drop.moveTo(20, 14);
        drop.cubicTo(17, 18, 17, 21, 20, 21);
        drop.cubicTo(23, 21, 23, 18, 20, 14);
        painter.setBrush(ink);
        painter.drawPath(drop);
        break;
    }
    case ToolBarGlyph::Line:
        painter.drawLine(QPointF(4, 20), QPointF(20, 4));
        break;
    case ToolBarGlyph::Rectangle:
        painter.drawRect(QRectF(4, 6, 16, 12));
        break;
    case ToolBarGlyph::Select:
        // Flat caps keep the gaps open: round ones would lengthen each dash by half the pen width
        // at both ends.
        painter.setPen(QPen(ink, 2, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawRect(QRectF(4, 5, 16, 14));
        break;
    case ToolBarGlyph::Eraser:
        painter.drawPolygon(
            QPolygonF({QPointF(4, 15), QPointF(13, 6), QPointF(20, 13), QPointF(13, 20), QPointF(9, 20)}));
        painter.drawLine(QPointF(8.5, 10.5), QPointF(15.5, 17.5));
        break;
    case ToolBarGlyph::ZoomIn:
        magnifier();
        painter.drawLine(QPointF(7, 10), QPointF(13, 10));
        painter.drawLine(QPointF(10, 7), QPointF(10, 13));
        break;
    case ToolBarGlyph::ZoomOut:
        magnifier();
        painter.drawLine(QPointF(7, 10), QPointF(13, 10));
        break;
    case ToolBarGlyph::Fit:
        // Each corner gets two arms of 5 units pointing inwards. For (20, 4), across is -5 and
        // down is 5, so the arms end at (15, 4) and (20, 9).
        for (const QPointF corner : {QPointF(4, 4), QPointF(20, 4), QPointF(20, 20), QPointF(4, 20)}) {
            const double across = corner.x() < 12 ? 5 : -5;
            const double down = corner.y() < 12 ? 5 : -5;
            painter.drawLine(corner, corner + QPointF(across, 0));
            painter.drawLine(corner, corner + QPointF(0, down));
        }
        painter.drawRect(QRectF(9, 9, 6, 6));
        break;
    case ToolBarGlyph::Grid:
        // The painter holds its own copy of the pen, so a changed pen must be set again. Four
        // lines each way, about 5.33 units apart, make 3 x 3 cells.
        pen.setWidthF(1.5);
        painter.setPen(pen);
        for (double at : {4.0, 9.33, 14.67, 20.0}) {
            painter.drawLine(QPointF(at, 4), QPointF(at, 20));
            painter.drawLine(QPointF(4, at), QPointF(20, at));
        }
        break;
    case ToolBarGlyph::Flip:
        painter.setBrush(ink);
        painter.drawPolygon(QPolygonF({QPointF(10, 5), QPointF(10, 19), QPointF(3, 19)}));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(QPolygonF({QPointF(14, 5), QPointF(14, 19), QPointF(21, 19)}));
        // Set after both triangles, so that only the axis at x = 12, about which they mirror each
        // other, is dotted.
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawLine(QPointF(12, 2), QPointF(12, 22));
        break;
    }
}

} // namespace

QIcon DrawnToolBarIcon(ToolBarGlyph glyph, const QColor& ink) {
    QIcon icon;
    for (const int side : {16, 24, 32, 48}) {
        QPixmap pixmap(side, side);
        // A new pixmap's content is undefined, so it is cleared before anything is painted on it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Dividing by 24.0 keeps the fraction; a whole-number division would give 0 for side 16.
        // There the factor is about 0.67, and a point at 21 lands on 14.
        painter.scale(side / 24.0, side / 24.0);
        DrawGlyph(painter, glyph, ink);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon ToolBarIcon(ToolBarGlyph glyph, const QColor& ink) {
    // The fallback is an argument, so it is drawn on every call, even when the theme's icon is the
    // one used.
    return QIcon::fromTheme(QString::fromLatin1(ThemeName(glyph)), DrawnToolBarIcon(glyph, ink));
}

} // namespace dat
