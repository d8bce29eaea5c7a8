/*
 * Builds the form that asks how exported pictures are stored and turns its state into an
 * ExportAllOptions.
 */
#include "ui/ExportAllDialog.h"

#include "ui/widgets/DialogControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace dat {

ExportAllDialog::ExportAllDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("exportAllDialog");
    setWindowTitle("Export all");
    formatBox = new QComboBox(this);
    formatBox->setObjectName("exportFormatBox");
    // options() compares this item data, not the caption, so a caption can change without
    // affecting the choice.
    formatBox->addItem("PNG", QStringLiteral("png"));
    formatBox->addItem("BMP", QStringLiteral("bmp"));
    indexedBox = new QCheckBox("Palette indexes (8-bit)", this);
    indexedBox->setObjectName("exportIndexedBox");
    indexedBox->setChecked(true);
    auto* buttons = NewOkCancelButtons("exportAllButtons", *this);
    auto* layout = new QFormLayout(this);
    layout->addRow("Format:", formatBox);
    layout->addRow(indexedBox);
    layout->addRow(buttons);
}

ExportAllOptions ExportAllDialog::options() const {
    ExportAllOptions options;
    // Anything but "bmp" counts as PNG; options not set here keep their defaults.
    options.format = formatBox->currentData().toString() == "bmp" ? PictureFormat::Bmp : PictureFormat::Png;
    options.indexed = indexedBox->isChecked();
    return options;
}

} // namespace dat
