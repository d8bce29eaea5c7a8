#pragma once

#include "ui/tools/PenTool.h"

namespace dat {

// "Eraser": the pen with the background index of the tool options.
class EraserTool : public PenTool {
public:
    using PenTool::PenTool;

protected:
    std::optional<uint8_t> paintColour() const override { return context().options.background; }
    QString stepName() const override { return "Eraser"; }
};

} // namespace dat
