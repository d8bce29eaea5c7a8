#pragma once

#include "ui/tools/FreehandTool.h"

namespace dat {

// "Pen point": a press paints the brush on the cell under the pointer, a drag along the
// line on from it.
class PenTool : public FreehandTool {
public:
    using FreehandTool::FreehandTool;

protected:
    void pressed(const ToolContext::Edit& edit) override;
};

} // namespace dat
