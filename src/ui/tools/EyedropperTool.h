#pragma once

#include "ui/tools/Tool.h"
#include "ui/tools/ToolContext.h"

namespace dat {

// Takes the colour under the pointer, in the view's picture's palette, as the current
// colour; edits nothing.
class EyedropperTool : public Tool {
public:
    explicit EyedropperTool(ToolContext& context) : context_(context) {}
    void press(const CellEvent& event) override;

private:
    ToolContext& context_;
};

} // namespace dat
