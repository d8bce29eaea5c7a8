#pragma once

#include "ui/PictureSelection.h"
#include "ui/tools/EraserTool.h"
#include "ui/tools/EyedropperTool.h"
#include "ui/tools/FillTool.h"
#include "ui/tools/FreehandTool.h"
#include "ui/tools/PenTool.h"
#include "ui/tools/ReplaceColourTool.h"
#include "ui/tools/SelectionTool.h"
#include "ui/tools/ShapeTool.h"
#include "ui/tools/ToolContext.h"

#include <QObject>

class QAbstractButton;
class QAction;
class QActionGroup;

namespace dat {

// The tools of a view: one chosen at a time by its action (the actions form an exclusive
// group; a button bound to one shows pressed while its tool is on), and the eyedropper,
// on for a press of the right button or of the left one with Alt, which gives the view
// back to the chosen tool when that press ends. Every press ends the undo step before it.
class ToolManager : public QObject {
    Q_OBJECT
public:
    explicit ToolManager(ToolContext context, QObject* parent = nullptr);
    ~ToolManager() override;

    QAction* penAction() const { return penAction_; }
    QAction* replaceColourAction() const { return replaceColourAction_; }
    QAction* fillAction() const { return fillAction_; }
    // Every tool's action, in the order the tools were added: what a Tools menu lists.
    QList<QAction*> actions() const;
    QAction* lineAction() const { return lineAction_; }
    QAction* rectangleAction() const { return rectangleAction_; }
    QAction* eraserAction() const { return eraserAction_; }
    QAction* selectionAction() const { return selectionAction_; }
    // The selections of both views: the selection tool makes them, the Edit menu acts on them.
    PictureSelection& selection() { return selection_; }
    // The brush and the other settings every tool reads when it acts.
    ToolOptions& options() { return context_.options; }
    // The button chooses the action's tool and shows pressed while it is on; its tool tip
    // names the tool and its shortcut.
    void bindButton(QAbstractButton* button, QAction* action);

    void press(const CellEvent& event);
    void move(const CellEvent& event);
    void release(const CellEvent& event);

private:
    QAction* addTool(const QString& caption, Tool& tool);
    void choose(Tool& tool);
    // The tool that gets the view's events now.
    Tool& active() { return eyedropping_ ? static_cast<Tool&>(eyedropper_) : *chosen_; }
    void endEyedropper();

    ToolContext context_;
    PictureSelection selection_{context_.document};
    FreehandTool freehand_{context_};
    PenTool pen_{context_};
    ReplaceColourTool replaceColour_{context_};
    FillTool fill_{context_};
    LineTool line_{context_};
    RectangleTool rectangle_{context_};
    EraserTool eraser_{context_};
    SelectionTool selectionTool_{context_};
    EyedropperTool eyedropper_{context_};
    QActionGroup* group_;
    QAction* penAction_;
    QAction* replaceColourAction_;
    QAction* fillAction_;
    QAction* lineAction_;
    QAction* rectangleAction_;
    QAction* eraserAction_;
    QAction* selectionAction_;
    Tool* chosen_; // the freehand drag until a tool is chosen
    bool eyedropping_ = false;
};

} // namespace dat
