#pragma once

#include "ui/tools/Tool.h"
#include "ui/tools/ToolContext.h"

#include <optional>
#include <vector>

namespace dat {

// A shape dragged with exactly the left button from the press to the release: shown as a
// preview while dragging, painted in the current colour at the release as one step.
// Another button, a tool switch or a picture without colour leaves nothing.
class ShapeTool : public Tool {
public:
    explicit ShapeTool(ToolContext& context) : context_(context) {}

    void deactivate() override { cancel(); }
    void press(const CellEvent& event) override;
    void move(const CellEvent& event) override;
    void release(const CellEvent& event) override;

protected:
    // The cells the brush is put on for a drag from `from` to `to`.
    virtual std::vector<GridCell> brushCentres(GridCell from, GridCell to,
                                               Qt::KeyboardModifiers modifiers) const = 0;
    virtual QString stepName() const = 0;
    const ToolContext& context() const { return context_; }

private:
    void cancel();
    void showShape();

    ToolContext& context_;
    std::optional<GridCell> start_;
    std::vector<EditorDocument::CellChange> shape_; // what the release paints
    uint8_t colour_ = 0;
};

// "Line": from the press to the release; Shift holds it to 0, 45 or 90 degrees.
class LineTool : public ShapeTool {
public:
    using ShapeTool::ShapeTool;

protected:
    std::vector<GridCell> brushCentres(GridCell from, GridCell to,
                                       Qt::KeyboardModifiers modifiers) const override;
    QString stepName() const override { return "Line"; }
};

// "Rectangle": the corners at the press and the release, its outline or (an option) filled.
class RectangleTool : public ShapeTool {
public:
    using ShapeTool::ShapeTool;

protected:
    std::vector<GridCell> brushCentres(GridCell from, GridCell to,
                                       Qt::KeyboardModifiers modifiers) const override;
    QString stepName() const override { return "Rectangle"; }
};

} // namespace dat
