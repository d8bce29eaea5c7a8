#pragma once

#include <QColor>
#include <QIcon>

namespace dat {

// What a tool bar button shows.
enum class ToolBarGlyph {
    Pen,
    ReplaceColour,
    Fill,
    Line,
    Rectangle,
    Select,
    Eraser,
    ZoomIn,
    ZoomOut,
    Fit,
    Grid,
    Flip
};

// The desktop's icon for glyph when its theme has one, else one drawn here in ink (the tool
// bar's text colour, so that it shows on a light or dark desktop).
QIcon ToolBarIcon(ToolBarGlyph glyph, const QColor& ink);
// Only the drawn one.
QIcon DrawnToolBarIcon(ToolBarGlyph glyph, const QColor& ink);

} // namespace dat
