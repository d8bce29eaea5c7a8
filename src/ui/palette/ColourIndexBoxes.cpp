#include "ui/palette/ColourIndexBoxes.h"

#include "ui/widgets/DialogControls.h"

#include <QSpinBox>

#include <algorithm>

namespace dat {

QSpinBox* NewColourIndexBox(const char* objectName, int value, QWidget* parent) {
    return NewNumberBox(objectName, 0, 255, std::clamp(value, 0, 255), parent);
}

void KeepRangeApart(QSpinBox& first, QSpinBox& last, int gap) {
    const int last0 = std::max(last.value(), std::min(first.value(), 255 - gap) + gap);
    first.setMaximum(255 - gap);
    first.setValue(std::min(first.value(), last0 - gap));
    last.setMinimum(first.value() + gap);
    last.setValue(last0);
    // The first box pushes the last one along; the last one's minimum holds it back.
    QObject::connect(&first, &QSpinBox::valueChanged, &last,
                     [&last, gap](int value) { last.setMinimum(value + gap); });
}

} // namespace dat
