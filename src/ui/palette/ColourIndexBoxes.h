#pragma once

class QSpinBox;
class QWidget;

namespace dat {

// A box for a palette index (0 to 255), named objectName, showing value (clamped).
QSpinBox* NewColourIndexBox(const char* objectName, int value, QWidget* parent);

// Keeps last at least gap past first, however either is set: a range of at least gap + 1
// entries. The values they hold now are moved apart first.
void KeepRangeApart(QSpinBox& first, QSpinBox& last, int gap);

} // namespace dat
