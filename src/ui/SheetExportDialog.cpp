/*
 * Builds the form that asks how to lay out a sprite sheet and turns its fields into values for the
 * export. The constructor creates the boxes and lists them in rows; options() and zoom() read them
 * afresh at each call, so they give what the boxes hold at that moment.
 */
#include "ui/SheetExportDialog.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "ui/widgets/DialogControls.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace dat {

SheetExportDialog::SheetExportDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("sheetExportDialog");
    setWindowTitle("Export sprite sheet");
    columnsBox = NewNumberBox("sheetColumnsBox", 0, MaxEntryCount, 0, this);
    // Qt shows this text in place of a box's minimum, so at 0 the box reads "Automatic" while
    // value() still gives 0.
    columnsBox->setSpecialValueText("Automatic");
    paddingBox = NewNumberBox("sheetPaddingBox", 0, MaxSheetPadding, 0, this);
    zoomBox = NewNumberBox("sheetZoomBox", 1, MaxZoom, 1, this);
    onlyBox = new QLineEdit(this);
    onlyBox->setObjectName("sheetOnlyBox");
    onlyBox->setPlaceholderText("every picture");
    auto* buttons = NewOkCancelButtons("sheetExportButtons", *this);
    auto* layout = new QFormLayout(this);
    layout->addRow("Columns:", columnsBox);
    layout->addRow("Padding:", paddingBox);
    layout->addRow("Zoom:", zoomBox);
    layout->addRow("Only names like:", onlyBox);
    layout->addRow(buttons);
}

SheetOptions SheetExportDialog::options() const {
    SheetOptions options;
    options.columns = columnsBox->value();
    options.padding = paddingBox->value();
    // Entry names are bytes, which the editor shows as Latin-1.
    const QByteArray only = onlyBox->text().toLatin1();
    // With nothing typed, options.only stays as SheetOptions sets it up, and no empty name is
    // completed.
    if (!only.isEmpty())
        options.only =
            CompleteEntryName(std::string_view(only.constData(), static_cast<size_t>(only.size())));
    return options;
}

int SheetExportDialog::zoom() const {
    return zoomBox->value();
}

} // namespace dat
