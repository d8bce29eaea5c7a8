#pragma once

#include "ui/tools/FreehandTool.h"

namespace dat {

// "Replace Color": a press gives every cell of the colour under the pointer the current
// colour, as a step of its own; a drag after it paints as the pen's does.
class ReplaceColourTool : public FreehandTool {
public:
    using FreehandTool::FreehandTool;

protected:
    void pressed(const ToolContext::Edit& edit) override;
};

} // namespace dat
