/*
 * Builds a dialog that lists an archive's palettes by name and reports the marked row as a palette
 * number. The rows are added in palette order and are not sorted, so the row and the palette
 * number are the same value. OK is enabled only while a row is marked.
 */
#include "ui/PaletteChoiceDialog.h"

#include "ui/widgets/DialogControls.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace dat {

PaletteChoiceDialog::PaletteChoiceDialog(const Document& tables, const QString& pictures, int chosen,
                                         QWidget* parent)
    : QDialog(parent) {
    setObjectName("paletteChoiceDialog");
    setWindowTitle("Change palette");

    auto* heading = new QLabel("Palette of " + pictures + ":", this);
    heading->setObjectName("paletteChoiceLabel");
    paletteList = new QListWidget(this);
    paletteList->setObjectName("paletteChoiceList");
    for (int palette = 0; palette < tables.PaletteCount; ++palette) {
        const std::string& name = tables.PaletteNames[static_cast<size_t>(palette)];
        paletteList->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    // A number outside the list marks nothing: with 4 palettes, 0 to 3 mark a row, while -1 or 4
    // leave the list unmarked.
    if (chosen >= 0 && chosen < paletteList->count())
        paletteList->setCurrentRow(chosen);
    heading->setBuddy(paletteList);

    auto* buttons = NewOkCancelButtons("paletteChoiceButtons", *this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // Set by hand, because the initial row was chosen before the signal below is connected.
    ok->setEnabled(paletteList->currentRow() >= 0);
    connect(paletteList, &QListWidget::currentRowChanged, ok, [ok](int row) { ok->setEnabled(row >= 0); });
    connect(paletteList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(paletteList);
    layout->addWidget(buttons);
}

int PaletteChoiceDialog::chosenPalette() const {
    return paletteList->currentRow();
}

} // namespace dat
