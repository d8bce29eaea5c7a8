#pragma once

#include "ui/EditorDocument.h"

#include <QPoint>

#include <cstdint>
#include <functional>
#include <optional>

namespace dat {

class CurrentColour;

// What a tool sees: the document, the current colour and the view it acts on; never the
// window around them.
struct ToolContext {
    EditorDocument& document;
    CurrentColour& colour;
    EditorDocument::View view;
    // Told the colour under the pointer before a press or a drag step changes its cell.
    std::function<void(uint8_t)> showPointedColour;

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
};

} // namespace dat
