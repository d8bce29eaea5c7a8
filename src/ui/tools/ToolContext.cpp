#include "ui/tools/ToolContext.h"

#include "ui/CurrentColour.h"

namespace dat {

std::optional<ToolContext::Edit> ToolContext::editAt(QPoint cell) const {
    const PixelGrid& pixels = picture();
    const std::optional<uint8_t> current = colour.index();
    if (!pixels.decoded() || !pixels.contains(cell.x(), cell.y()) || !current)
        return std::nullopt;
    return Edit{static_cast<uint16_t>(cell.x()), static_cast<uint16_t>(cell.y()),
                pixels.at(cell.x(), cell.y()), *current};
}

} // namespace dat
