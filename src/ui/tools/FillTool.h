#pragma once

#include "ui/tools/Tool.h"
#include "ui/tools/ToolContext.h"

namespace dat {

// "Fill": a press gives the area of one colour under the pointer (its four-connected
// cells) the current colour, as one step; a drag paints nothing.
class FillTool : public Tool {
public:
    explicit FillTool(ToolContext& context) : context_(context) {}
    void press(const CellEvent& event) override;

private:
    ToolContext& context_;
};

} // namespace dat
