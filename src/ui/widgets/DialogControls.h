#pragma once

class QDialog;
class QDialogButtonBox;
class QSpinBox;
class QWidget;

namespace dat {

// A number box named objectName for minimum to maximum, showing value.
QSpinBox* NewNumberBox(const char* objectName, int minimum, int maximum, int value, QWidget* parent);

// OK and Cancel, named objectName, that accept and reject dialog.
QDialogButtonBox* NewOkCancelButtons(const char* objectName, QDialog& dialog);

} // namespace dat
