#pragma once

#include "exchange/ExportAll.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace dat {

// What "Export all..." asks before it writes: the format of the files and whether they
// hold the palette indexes (the default, as the editor's own files keep them) or colours.
class ExportAllDialog : public QDialog {
public:
    explicit ExportAllDialog(QWidget* parent = nullptr);

    ExportAllOptions options() const;

    QComboBox* formatBox = nullptr; // "png", "bmp", as export-all offers them
    QCheckBox* indexedBox = nullptr;
};

} // namespace dat
