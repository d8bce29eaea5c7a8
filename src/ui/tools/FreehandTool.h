#pragma once

#include "ui/tools/Tool.h"
#include "ui/tools/ToolContext.h"

#include <QPoint>

#include <optional>

namespace dat {

// A drag with exactly the left button paints the brush along the line from the cell it
// reached last, as one step with the press before it. Its press paints nothing: it is the
// tool before any is chosen, and what the pen and the replacement do on a drag.
class FreehandTool : public Tool {
public:
    explicit FreehandTool(ToolContext& context) : context_(context) {}

    void deactivate() override { lineStart_.reset(); }
    void press(const CellEvent& event) override;
    void move(const CellEvent& event) override;
    void release(const CellEvent&) override { lineStart_.reset(); }

protected:
    // What a press that edits does beyond starting a line.
    virtual void pressed(const ToolContext::Edit&) {}
    // The colour a drag paints (none: it paints nothing) and the name of its step.
    virtual std::optional<uint8_t> paintColour() const;
    virtual QString stepName() const { return "Pen point"; }
    ToolContext& context() { return context_; }
    const ToolContext& context() const { return context_; }

private:
    ToolContext& context_;
    std::optional<QPoint> lineStart_; // the cell a left drag reached last
};

} // namespace dat
