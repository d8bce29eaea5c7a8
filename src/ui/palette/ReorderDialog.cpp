/*
 * Asks for the details of a swap, a move or a sort with one form and hands the answers back
 * through getters. The constructor picks the wording by kind, fills the controls and ties them to
 * each other; no palette is touched here, so the caller has to act on the getters. The sort key
 * box is created for a sort alone, and its null pointer is how sortKey() later recognises the
 * other kinds.
 */
#include "ui/palette/ReorderDialog.h"

#include "ui/palette/ColourIndexBoxes.h"
#include "ui/widgets/DialogControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace dat {

namespace {

struct KindTexts {
    const char* title;
    const char* firstLabel;
    const char* firstName;
    const char* secondLabel;
    const char* secondName;
};

// Sort leaves the switch by break and not by its own return, so that every path ends in a return,
// even for a value outside the enum.
KindTexts TextsOf(ReorderDialog::Kind kind) {
    switch (kind) {
    case ReorderDialog::Kind::Swap:
        return {"Swap colours", "Colour:", "firstColourBox", "with colour:", "secondColourBox"};
    case ReorderDialog::Kind::Move:
        return {"Move colour", "Colour:", "fromColourBox", "to place:", "toColourBox"};
    case ReorderDialog::Kind::Sort:
        break;
    }
    return {"Sort colours", "From colour:", "sortFirstBox", "to colour:", "sortLastBox"};
}

} // namespace

ReorderDialog::ReorderDialog(Kind kind, int first, int second, QWidget* parent) : QDialog(parent) {
    const KindTexts texts = TextsOf(kind);
    setObjectName("reorderDialog");
    setWindowTitle(texts.title);
    auto* form = new QFormLayout(this);
    firstBox_ = NewColourIndexBox(texts.firstName, first, this);
    secondBox_ = NewColourIndexBox(texts.secondName, second, this);
    form->addRow(texts.firstLabel, firstBox_);
    form->addRow(texts.secondLabel, secondBox_);
    if (kind == Kind::Sort) {
        KeepRangeApart(*firstBox_, *secondBox_, 1); // a sort of one colour changes nothing
        sortKeyBox_ = new QComboBox(this);
        sortKeyBox_->setObjectName("sortKeyBox");
        // Each item carries its key as data, so sortKey() depends neither on the order of the
        // items nor on their wording.
        sortKeyBox_->addItem("Lightness", static_cast<int>(PaletteSortKey::Lightness));
        sortKeyBox_->addItem("Hue", static_cast<int>(PaletteSortKey::Hue));
        sortKeyBox_->addItem("Use", static_cast<int>(PaletteSortKey::Use));
        form->addRow("By:", sortKeyBox_);
    }
    remapCheck_ = new QCheckBox("Keep the pictures' look (remap)", this);
    remapCheck_->setObjectName("remapCheck");
    remapCheck_->setChecked(true);
    form->addRow(remapCheck_);
    leaveInexactCheck_ = new QCheckBox("Leave pictures that cannot be remapped exactly as they are", this);
    leaveInexactCheck_->setObjectName("leaveInexactCheck");
    form->addRow(leaveInexactCheck_);
    // No first call is needed: the remap box is already ticked and the second box starts enabled,
    // so the two agree before any toggle.
    connect(remapCheck_, &QCheckBox::toggled, leaveInexactCheck_, &QCheckBox::setEnabled);

    auto* buttons = NewOkCancelButtons("reorderButtons", *this);
    form->addRow(buttons);
}

int ReorderDialog::first() const {
    return firstBox_->value();
}

int ReorderDialog::second() const {
    return secondBox_->value();
}

bool ReorderDialog::remaps() const {
    return remapCheck_->isChecked();
}

bool ReorderDialog::leavesInexactPictures() const {
    // A disabled check box keeps its tick, so the remap box is asked as well: with both ticked and
    // remap then unticked, this gives false.
    return remapCheck_->isChecked() && leaveInexactCheck_->isChecked();
}

PaletteSortKey ReorderDialog::sortKey() const {
    return sortKeyBox_ ? static_cast<PaletteSortKey>(sortKeyBox_->currentData().toInt())
                       : PaletteSortKey::Lightness;
}

} // namespace dat
