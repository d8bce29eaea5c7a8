#pragma once

#include "archive/Document.h"

#include <QDialog>

class QListWidget;

namespace dat {

// "Change palette...": which of the archive's palettes the selected pictures are to use.
class PaletteChoiceDialog : public QDialog {
    Q_OBJECT

public:
    // Lists the palettes of tables by name, chosen marked (none when it is not one of them);
    // what names the pictures ("u000RLEi", "3 pictures") heads the list.
    PaletteChoiceDialog(const Document& tables, const QString& pictures, int chosen,
                        QWidget* parent = nullptr);

    // The palette marked in the list; -1 when none is.
    int chosenPalette() const;

    QListWidget* paletteList = nullptr; // "paletteChoiceList"
};

} // namespace dat
