#pragma once

#include "archive/Document.h"
#include "image/PaletteUsage.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QSpinBox;

namespace dat {

// "Colour usage...": for the colour chosen, the pictures of the palette that use it and
// how many of their pixels do; the colours no picture uses. A click on a picture asks for
// it to be shown.
class ColourUsageDialog : public QDialog {
    Q_OBJECT
public:
    // usage: of paletteName's pictures, as CountPaletteUsage counts them; names from tables.
    ColourUsageDialog(const Document& tables, const std::string& paletteName, PaletteUsage usage, int index,
                      QWidget* parent = nullptr);

signals:
    // entry: 0-based, the one clicked (an alias is its own entry).
    void pictureChosen(int entry);

private:
    void showColour(int index);

    const Document& tables_;
    PaletteUsage usage_;
    QSpinBox* indexBox_;
    QLabel* summary_;
    QListWidget* pictures_;
};

} // namespace dat
