#pragma once

#include <QDialog>

class QSpinBox;

namespace dat {

// "Gradient...": the range of the palette to fill between its two end colours.
class GradientDialog : public QDialog {
    Q_OBJECT
public:
    GradientDialog(int first, int last, QWidget* parent = nullptr);

    int first() const;
    int last() const;

private:
    QSpinBox* firstBox_;
    QSpinBox* lastBox_;
};

} // namespace dat
