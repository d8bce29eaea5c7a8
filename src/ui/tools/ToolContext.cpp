/*
 * Works out which cells a tool would change, and the colour each had before, without writing
 * anything; the tools hand the result to the document.
 */
#include "ui/tools/ToolContext.h"

#include "ui/CurrentColour.h"

namespace dat {

std::optional<ToolContext::Edit> ToolContext::editAt(QPoint cell) const {
    return editAt(cell, colour.index());
}

std::optional<ToolContext::Edit> ToolContext::editAt(QPoint cell, std::optional<uint8_t> paint) const {
    const PixelGrid& pixels = picture();
    if (!pixels.decoded() || !pixels.contains(cell.x(), cell.y()) || !paint)
        return std::nullopt;
    // The bounds check comes before this narrowing, so a cell beyond the left or top edge never
    // reaches it; as a uint16_t, -1 would turn into 65535.
    return Edit{static_cast<uint16_t>(cell.x()), static_cast<uint16_t>(cell.y()),
                pixels.at(cell.x(), cell.y()), *paint};
}

std::vector<EditorDocument::CellChange> ToolContext::brushChanges(const std::vector<GridCell>& centres,
                                                                  uint8_t paint) const {
    const PixelGrid& pixels = picture();
    std::vector<EditorDocument::CellChange> changes;
    if (!pixels.decoded())
        return changes;
    // One flag for each cell of the picture: the footprints of neighbouring centres overlap, and
    // without the flags a cell would be listed several times.
    std::vector<bool> taken(static_cast<size_t>(pixels.width()) * static_cast<size_t>(pixels.height()));
    for (const GridCell centre : centres) {
        for (const GridCell cell : BrushFootprint(centre, options.brushSize, options.brushShape)) {
            if (!pixels.contains(cell.x, cell.y))
                continue;
            // Cells count from 1 and flags from 0, row by row: in a picture 10 wide, cell (3, 2)
            // has flag 1 * 10 + 2 = 12.
            const size_t at = static_cast<size_t>(cell.y - 1) * static_cast<size_t>(pixels.width()) +
                              static_cast<size_t>(cell.x - 1);
            if (taken[at])
                continue;
            taken[at] = true;
            changes.push_back({static_cast<uint16_t>(cell.x), static_cast<uint16_t>(cell.y),
                               pixels.at(cell.x, cell.y), paint});
        }
    }
    return changes;
}

} // namespace dat
