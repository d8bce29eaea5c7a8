/*
 * Builds number boxes and OK/Cancel rows for dialogs, each parented to the widget or dialog passed
 * in.
 */
#include "ui/widgets/DialogControls.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QSpinBox>

namespace dat {

QSpinBox* NewNumberBox(const char* objectName, int minimum, int maximum, int value, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(objectName);
    // The range goes before the value: a new spin box stops at 99, so a value of 500 set first
    // would be cut to 99.
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

QDialogButtonBox* NewOkCancelButtons(const char* objectName, QDialog& dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setObjectName(objectName);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace dat
