#pragma once

#include <QColor>
#include <QWidget>

#include <array>
#include <bitset>
#include <optional>
#include <utility>

namespace dat {

// The 256 colours of a palette as 16 rows of 16 cells that grow with the widget: the
// current colour framed black and white (so that the frame shows on any colour and on a
// light or dark desktop), the colours a picture uses marked in a corner, and a range of
// indexes chosen with Shift and a click or a drag.
class PaletteGridWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int Columns = 16;

    explicit PaletteGridWidget(QWidget* parent = nullptr);

    // Opaque colours, index 0 first.
    void setColours(const std::array<QRgb, 256>& colours);
    void setCurrent(std::optional<int> index);
    std::optional<int> current() const { return current_; }
    void setUsed(const std::bitset<256>& used);
    const std::bitset<256>& used() const { return used_; }
    // First and last index, in order; none while no range is chosen.
    std::optional<std::pair<int, int>> selectedRange() const;
    void clearRange();

    // The side of a cell in pixels, and the cell under a point (none: outside the cells).
    int cellSide() const;
    std::optional<int> indexAt(QPoint point) const;
    // The middle of a cell, for a press there.
    QPoint cellCentre(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

signals:
    void cellClicked(int index);
    void cellDoubleClicked(int index);
    void rangeSelected(int first, int last);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QRect cellRect(int index) const;
    QPoint origin() const; // the cells' top left: they are centred in the widget

    std::array<QRgb, 256> colours_{};
    std::optional<int> current_;
    std::bitset<256> used_;
    std::optional<int> rangeAnchor_;
    std::optional<int> rangeEnd_;
    bool draggingRange_ = false;
};

} // namespace dat
