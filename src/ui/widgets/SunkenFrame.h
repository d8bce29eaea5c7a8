#pragma once

class QPainter;
class QWidget;

namespace dat {

// The sunken edge, lineWidth pixels deep, that the style draws around widget's rectangle:
// the one frame look of the views, the swatch and the palette grid.
void DrawSunkenFrame(QPainter& painter, const QWidget& widget, int lineWidth);

} // namespace dat
