#pragma once

#include "image/PaletteOrder.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace dat {

// "Swap colours...", "Move colour..." and "Sort colours...": the two entries (or the range)
// of the palette, whether the pictures keep their look, and for a sort what it sorts by.
class ReorderDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Swap, Move, Sort };

    // first and second: the entries shown first (for a sort, the range).
    ReorderDialog(Kind kind, int first, int second, QWidget* parent = nullptr);

    int first() const;
    int second() const;
    // "Keep the pictures' look (remap)", on at first.
    bool remaps() const;
    // Pictures whose rows are not exactly their pixels are left as they are rather than
    // refusing the remap.
    bool leavesInexactPictures() const;
    PaletteSortKey sortKey() const; // a sort's; lightness for the others

private:
    QSpinBox* firstBox_;
    QSpinBox* secondBox_;
    QComboBox* sortKeyBox_ = nullptr;
    QCheckBox* remapCheck_;
    QCheckBox* leaveInexactCheck_;
};

} // namespace dat
