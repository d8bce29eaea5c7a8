#pragma once

#include "ui/EditorDocument.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;

namespace dat {

class CurrentColour;
class PaletteGridWidget;

// The workspace's palette dock: which palette it shows (a chooser of the archive's palettes
// that follows the current colour's), its 16 x 16 grid with the colours the picture of one
// view uses marked, and the current colour's swatch and values. A click picks the current
// colour, a double click edits that colour, Shift and a click or drag chooses a range.
class PalettePanel : public QWidget {
    Q_OBJECT
public:
    using View = EditorDocument::View;
    // editColour(palette, index): what a double click asks for.
    PalettePanel(EditorDocument& document, CurrentColour& colour, std::function<void(int, int)> editColour,
                 QWidget* parent = nullptr);

    // The view whose picture's colours are marked.
    void setMarkedView(View view);
    // The palette shown (-1: none, no archive holding one).
    int shownPalette() const { return shownPalette_; }
    PaletteGridWidget& grid() const { return *grid_; }
    std::optional<std::pair<int, int>> selectedRange() const;

signals:
    // Indexes first..last of the palette shown were chosen with Shift.
    void rangeSelected(int palette, int first, int last);

private:
    void fillChooser();
    void showPalette(int palette);
    void followCurrentColour();
    void showColours();
    void markUsedColours();
    void showCurrentColour();

    EditorDocument& document_;
    CurrentColour& colour_;
    std::function<void(int, int)> editColour_;
    QComboBox* chooser_;
    PaletteGridWidget* grid_;
    QLabel* swatch_;
    QLabel* valueLabel_;
    View markedView_ = View::Primary;
    int shownPalette_ = -1;
};

} // namespace dat
