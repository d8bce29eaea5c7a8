#pragma once

#include "image/GridCell.h"
#include "ui/EditorDocument.h"
#include "ui/tools/ToolOptions.h"

#include <QPoint>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace dat {

class CurrentColour;
class PictureSelection;

// What a tool sees: the document, the current colour and the view it acts on; never the
// window around them.
struct ToolContext {
    EditorDocument& document;
    CurrentColour& colour;
    EditorDocument::View view;
    // Told the colour under the pointer before a press or a drag step changes its cell.
    std::function<void(uint8_t)> showPointedColour;
    // Shows cells a gesture would paint in colour over the picture, written nowhere; no
    // cells: none shown. May be empty.
    std::function<void(const std::vector<GridCell>&, uint8_t)> showPreview = {};
    ToolOptions options = {};
    // The views' selections, which the selection tool makes; none: it selects nothing.
    PictureSelection* selection = nullptr;

    // An edit at a cell: where, its colour before, and the current colour it gets.
    struct Edit {
        uint16_t x;
        uint16_t y;
        uint8_t before;
        uint8_t colour;
    };

    const PixelGrid& picture() const { return document.picture(view); }
    // The edit a press at cell makes; none when no picture is decoded in the view, the
    // cell lies outside it, or the current colour is no palette index.
    std::optional<Edit> editAt(QPoint cell) const;
    // The same with paint in place of the current colour.
    std::optional<Edit> editAt(QPoint cell, std::optional<uint8_t> paint) const;
    // The changes that give every cell the brush covers on the centres, inside the picture,
    // paint; each cell once, in the order first reached.
    std::vector<EditorDocument::CellChange> brushChanges(const std::vector<GridCell>& centres,
                                                         uint8_t paint) const;
    void preview(const std::vector<GridCell>& cells, uint8_t paint) const {
        if (showPreview)
            showPreview(cells, paint);
    }
};

} // namespace dat
