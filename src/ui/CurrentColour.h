#pragma once

#include <QObject>
#include <QPoint>

#include <cstdint>
#include <optional>

namespace dat {

class PixelGrid;

// The colour the pen, the replacement and the fill paint with: a palette index (none when
// what was typed names no index 0..255) and the palette it is a colour of, which the
// palette grid, the swatch and the red, green and blue boxes show it in.
class CurrentColour : public QObject {
    Q_OBJECT
public:
    explicit CurrentColour(QObject* parent = nullptr) : QObject(parent) {}

    std::optional<uint8_t> index() const { return index_; }
    int16_t palette() const { return palette_; }

    // Each emits changed once when something changed, never when nothing did.
    void set(std::optional<uint8_t> index, int16_t palette);
    void setIndex(std::optional<uint8_t> index) { set(index, palette_); }
    void setPalette(int16_t palette) { set(index_, palette); }
    // A colour chosen with the pointer: set, then picked, also when it was the colour already.
    void pick(uint8_t index, int16_t palette);
    // Picks the colour of a cell (1-based) of picture, in the picture's palette; false,
    // changing nothing, when nothing is decoded there or the cell lies outside.
    bool pickFrom(const PixelGrid& picture, QPoint cell);

signals:
    void changed();
    // After a pick: where the number is typed, the picked one is shown.
    void picked();

private:
    std::optional<uint8_t> index_;
    int16_t palette_ = 0;
};

} // namespace dat
