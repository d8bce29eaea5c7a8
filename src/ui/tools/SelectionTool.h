#pragma once

#include "ui/tools/Tool.h"
#include "ui/tools/ToolContext.h"

#include <QPoint>
#include <QRect>

#include <optional>

namespace dat {

// "Select": a left drag frames the cells from the press to the pointer (a click without
// a drag selects nothing). In a view whose picture is edited, a drag that starts inside
// the selection moves its cells, the place they leave filled with the background index,
// as one step at the release; a drag inside floating cells moves them, still floating,
// and a press beside them places them first. Switched off, it places what floats.
class SelectionTool : public Tool {
public:
    explicit SelectionTool(ToolContext& context) : context_(context) {}

    void deactivate() override;
    void press(const CellEvent& event) override;
    void move(const CellEvent& event) override;
    void release(const CellEvent& event) override;

private:
    bool editable() const { return context_.view == EditorDocument::View::Secondary; }
    void place();
    void cancel();

    ToolContext& context_;
    std::optional<QPoint> anchor_;  // framing, from this cell
    bool framedOthers_ = false;     // the pointer reached another cell than the anchor
    std::optional<QPoint> grabbed_; // moving floating cells, grabbed at this cell
    QPoint grabbedAt_;              // where they stood then
};

} // namespace dat
