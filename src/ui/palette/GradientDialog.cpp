/*
 * Asks for the first and last index of a range through two boxes that KeepRangeApart ties together
 * with a gap of 2, so the smallest range has three entries, such as 10 to 12. The caller reads
 * first() and last() once the dialog is accepted.
 */
#include "ui/palette/GradientDialog.h"

#include "ui/palette/ColourIndexBoxes.h"
#include "ui/widgets/DialogControls.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace dat {

GradientDialog::GradientDialog(int first, int last, QWidget* parent) : QDialog(parent) {
    setObjectName("gradientDialog");
    setWindowTitle("Gradient");
    auto* form = new QFormLayout(this);
    firstBox_ = NewColourIndexBox("gradientFirstBox", first, this);
    lastBox_ = NewColourIndexBox("gradientLastBox", last, this);
    KeepRangeApart(*firstBox_, *lastBox_, 2); // a colour between the ends, or nothing changes
    form->addRow("From colour:", firstBox_);
    form->addRow("to colour:", lastBox_);
    auto* buttons = NewOkCancelButtons("gradientButtons", *this);
    form->addRow(buttons);
}

int GradientDialog::first() const {
    return firstBox_->value();
}

int GradientDialog::last() const {
    return lastBox_->value();
}

} // namespace dat
