#pragma once

#include "exchange/SheetExport.h"

#include <QDialog>

class QLineEdit;
class QSpinBox;

namespace dat {

// What "Export sprite sheet..." asks: the columns (0: as near a square as can be), the
// padding between cells, the zoom and a name pattern of the pictures to take (all when empty).
class SheetExportDialog : public QDialog {
public:
    explicit SheetExportDialog(QWidget* parent = nullptr);

    SheetOptions options() const;
    int zoom() const;

    QSpinBox* columnsBox = nullptr;
    QSpinBox* paddingBox = nullptr;
    QSpinBox* zoomBox = nullptr;
    QLineEdit* onlyBox = nullptr;
};

} // namespace dat
