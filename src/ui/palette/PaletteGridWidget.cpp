/*
 * Draws 256 colours as a square grid and turns mouse input into cell and range signals. Painting
 * and hit testing both take their geometry from cellSide() and origin(), computed afresh from the
 * widget's size, so they agree after a resize. The setters store state and ask for a repaint
 * without emitting a signal. A range lives in an anchor and an end: a press with Shift sets both,
 * a drag moves the end and the release reports them.
 */
#include "ui/palette/PaletteGridWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace dat {

namespace {

constexpr int Gap = 1;          // between cells, where the widget's own colour shows
constexpr int SmallestCell = 6; // pixels a side
constexpr int PreferredCell = 14;

} // namespace

PaletteGridWidget::PaletteGridWidget(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Tells layouts that the height depends on the width; heightForWidth() then asks for a square.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    colours_.fill(qRgb(0, 0, 0));
}

void PaletteGridWidget::setColours(const std::array<QRgb, 256>& colours) {
    colours_ = colours;
    update();
}

// An index outside 0 to 255 counts as none, so paintEvent() can use current_ unchecked.
void PaletteGridWidget::setCurrent(std::optional<int> index) {
    if (index && (*index < 0 || *index > 255))
        index.reset();
    current_ = index;
    update();
}

void PaletteGridWidget::setUsed(const std::bitset<256>& used) {
    used_ = used;
    update();
}

// The anchor may lie after the end: a drag from 50 back to 40 gives {40, 50}.
std::optional<std::pair<int, int>> PaletteGridWidget::selectedRange() const {
    if (!rangeAnchor_ || !rangeEnd_)
        return std::nullopt;
    return std::pair{std::min(*rangeAnchor_, *rangeEnd_), std::max(*rangeAnchor_, *rangeEnd_)};
}

void PaletteGridWidget::clearRange() {
    rangeAnchor_.reset();
    rangeEnd_.reset();
    draggingRange_ = false;
    update();
}

// Whole pixels only, with the remainder left to the margins: 230 by 300 gives 230 / 16 = 14, a
// grid of 224 and an origin of (3, 38). Below 96 pixels the side stays 6 and the grid runs past
// the widget's edge.
int PaletteGridWidget::cellSide() const {
    const int side = std::min(width(), height()) / Columns;
    return std::max(SmallestCell, side);
}

QPoint PaletteGridWidget::origin() const {
    const int whole = cellSide() * Columns;
    return {std::max(0, (width() - whole) / 2), std::max(0, (height() - whole) / 2)};
}

QRect PaletteGridWidget::cellRect(int index) const {
    const int side = cellSide();
    const QPoint at = origin() + QPoint(side * (index % Columns), side * (index / Columns));
    return {at.x(), at.y(), side - Gap, side - Gap};
}

// A gap counts to the cell on its left or above it. With a side of 14, the point (30, 45) from the
// origin is column 2, row 3: 2 + 16 * 3 = 50. Negative values are refused before the division,
// which rounds towards zero and would put -5 in column 0.
std::optional<int> PaletteGridWidget::indexAt(QPoint point) const {
    const QPoint inside = point - origin();
    const int side = cellSide();
    if (inside.x() < 0 || inside.y() < 0 || inside.x() >= side * Columns || inside.y() >= side * Columns)
        return std::nullopt;
    return inside.x() / side + Columns * (inside.y() / side);
}

QPoint PaletteGridWidget::cellCentre(int index) const {
    return cellRect(index).center();
}

QSize PaletteGridWidget::sizeHint() const {
    return {PreferredCell * Columns, PreferredCell * Columns};
}

QSize PaletteGridWidget::minimumSizeHint() const {
    return {SmallestCell * Columns, SmallestCell * Columns};
}

void PaletteGridWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The gaps take the desktop's mid tone: lines that show between dark colours on a light
    // desktop and between light ones on a dark desktop.
    const int whole = cellSide() * Columns;
    painter.fillRect(QRect(origin(), QSize(whole, whole)), palette().color(QPalette::Mid));
    const std::optional<std::pair<int, int>> range = selectedRange();
    for (int index = 0; index < 256; ++index) {
        const QRect cell = cellRect(index);
        painter.fillRect(cell, QColor::fromRgb(colours_[static_cast<size_t>(index)]));
        if (used_.test(static_cast<size_t>(index))) {
            // A white corner with a black edge: it shows on every colour.
            const int mark = std::max(3, cell.width() / 3);
            const QPolygon corner(
                {cell.topLeft(), cell.topLeft() + QPoint(mark, 0), cell.topLeft() + QPoint(0, mark)});
            painter.setPen(QColor(0, 0, 0));
            painter.setBrush(QColor(255, 255, 255));
            painter.drawPolygon(corner);
        }
        if (range && index >= range->first && index <= range->second) {
            // Dashes of black on white along the cell's inner edge.
            const QRect edge = cell.adjusted(1, 1, -2, -2);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor(255, 255, 255), 1));
            // drawRect() with a pen 1 wide covers one pixel more than the rectangle's size, hence
            // the -2 above: a cell of 13 gets an outline of 11 with one pixel free all round.
            painter.drawRect(edge);
            painter.setPen(QPen(QColor(0, 0, 0), 1, Qt::DashLine));
            painter.drawRect(edge);
        }
    }
    if (current_) {
        // Black outside, white inside, the middle left as it is.
        const QRect cell = cellRect(*current_).adjusted(-Gap, -Gap, Gap, Gap);
        // The frame takes in the gaps around the cell and thickens with it: a side of 14 gives
        // rings of 1 pixel, a side of 24 rings of 3.
        const int ring = std::max(1, cellSide() / 8);
        painter.setBrush(Qt::NoBrush);
        painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), ring), QColor(0, 0, 0));
        // bottom() and right() are the last pixels inside a QRect, hence the + 1.
        painter.fillRect(QRect(cell.left(), cell.bottom() - ring + 1, cell.width(), ring), QColor(0, 0, 0));
        painter.fillRect(QRect(cell.left(), cell.top(), ring, cell.height()), QColor(0, 0, 0));
        painter.fillRect(QRect(cell.right() - ring + 1, cell.top(), ring, cell.height()), QColor(0, 0, 0));
        const QRect inner = cell.adjusted(ring, ring, -ring, -ring);
        painter.fillRect(QRect(inner.left(), inner.top(), inner.width(), ring), QColor(255, 255, 255));
        painter.fillRect(QRect(inner.left(), inner.bottom() - ring + 1, inner.width(), ring),
                         QColor(255, 255, 255));
        painter.fillRect(QRect(inner.left(), inner.top(), ring, inner.height()), QColor(255, 255, 255));
        painter.fillRect(QRect(inner.right() - ring + 1, inner.top(), ring, inner.height()),
                         QColor(255, 255, 255));
    }
}

void PaletteGridWidget::mousePressEvent(QMouseEvent* event) {
    const std::optional<int> index = indexAt(event->position().toPoint());
    if (!index || event->button() != Qt::LeftButton)
        return;
    if (event->modifiers() & Qt::ShiftModifier) {
        // From the current colour (else this cell) to this cell, and on as the pointer drags.
        rangeAnchor_ = current_.value_or(*index);
        rangeEnd_ = *index;
        draggingRange_ = true;
        update();
        return;
    }
    // Cleared before the signal, so a slot of cellClicked finds no range any more.
    clearRange();
    emit cellClicked(*index);
}

void PaletteGridWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!draggingRange_ || !(event->buttons() & Qt::LeftButton))
        return;
    // Off the grid the end stays at the last cell met.
    if (const std::optional<int> index = indexAt(event->position().toPoint()); index && index != rangeEnd_) {
        rangeEnd_ = *index;
        update();
    }
}

// A press with Shift and no drag reports its range here as well, wherever the pointer is by then.
void PaletteGridWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!draggingRange_ || event->button() != Qt::LeftButton)
        return;
    draggingRange_ = false;
    if (const std::optional<std::pair<int, int>> range = selectedRange())
        emit rangeSelected(range->first, range->second);
}

// Qt delivers the second press here instead of to mousePressEvent(), so a plain double click emits
// cellClicked once, for the first press, and then cellDoubleClicked.
void PaletteGridWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    const std::optional<int> index = indexAt(event->position().toPoint());
    if (index && event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier))
        emit cellDoubleClicked(*index);
}

} // namespace dat
