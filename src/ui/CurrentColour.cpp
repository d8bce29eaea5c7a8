/*
 * Keeps the current index and palette as one pair, which changes only in set, so the other setters
 * share its test for a real change.
 */
#include "ui/CurrentColour.h"

#include "archive/PixelGrid.h"

namespace dat {

void CurrentColour::set(std::optional<uint8_t> index, int16_t palette) {
    if (index == index_ && palette == palette_)
        return;
    // Both are stored before the signal, so a slot reads the new pair.
    index_ = index;
    palette_ = palette;
    emit changed();
}

void CurrentColour::pick(uint8_t index, int16_t palette) {
    set(index, palette);
    emit picked();
}

bool CurrentColour::pickFrom(const PixelGrid& picture, QPoint cell) {
    if (!picture.decoded() || !picture.contains(cell.x(), cell.y()))
        return false;
    pick(picture.at(cell.x(), cell.y()), static_cast<int16_t>(picture.paletteNumber()));
    return true;
}

} // namespace dat
