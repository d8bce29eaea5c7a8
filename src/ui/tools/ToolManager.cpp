#include "ui/tools/ToolManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>

namespace dat {

namespace {

bool IsEyedropperPress(const CellEvent& event) {
    return event.only(Qt::RightButton) || (event.only(Qt::LeftButton) && event.altHeld());
}

} // namespace

ToolManager::ToolManager(ToolContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)), group_(new QActionGroup(this)),
      penAction_(addTool("Pen point", pen_)), replaceColourAction_(addTool("Replace Color", replaceColour_)),
      fillAction_(addTool("Fill", fill_)), lineAction_(addTool("Line", line_)),
      rectangleAction_(addTool("Rectangle", rectangle_)), eraserAction_(addTool("Eraser", eraser_)),
      selectionAction_(addTool("Select", selectionTool_)), chosen_(&freehand_) {
    group_->setExclusive(true);
    context_.selection = &selection_;
}

ToolManager::~ToolManager() = default;

QAction* ToolManager::addTool(const QString& caption, Tool& tool) {
    auto* action = new QAction(caption, this);
    action->setCheckable(true);
    group_->addAction(action);
    connect(action, &QAction::toggled, this, [this, &tool](bool on) {
        if (on)
            choose(tool);
    });
    return action;
}

QList<QAction*> ToolManager::actions() const {
    return group_->actions();
}

void ToolManager::bindButton(QAbstractButton* button, QAction* action) {
    // The button's own tip (else the tool's name), then the key.
    const QString tip = button->toolTip().isEmpty() ? action->text() : button->toolTip();
    const auto showToolTip = [button, action, tip] {
        const QString key = action->shortcut().toString(QKeySequence::NativeText);
        button->setToolTip(key.isEmpty() ? tip : QString("%1 (%2)").arg(tip, key));
    };
    showToolTip();
    connect(action, &QAction::changed, button, showToolTip); // a shortcut given later shows too
    button->setCheckable(true);
    button->setChecked(action->isChecked());
    connect(action, &QAction::toggled, button, &QAbstractButton::setChecked);
    // A click on the pressed button would let it out: the action, which stays on, says.
    connect(button, &QAbstractButton::clicked, action, [button, action] {
        action->setChecked(true);
        button->setChecked(true);
    });
}

void ToolManager::choose(Tool& tool) {
    if (&tool == chosen_)
        return;
    endEyedropper();
    chosen_->deactivate();
    chosen_ = &tool;
    chosen_->activate();
}

void ToolManager::endEyedropper() {
    if (!eyedropping_)
        return;
    eyedropper_.deactivate();
    eyedropping_ = false;
    chosen_->activate();
}

void ToolManager::press(const CellEvent& event) {
    context_.document.beginStroke(); // every press ends the step before it, one beyond the picture too
    if (IsEyedropperPress(event)) {
        if (!eyedropping_) {
            chosen_->deactivate(); // a drag after the pick starts anew
            eyedropping_ = true;
            eyedropper_.activate();
        }
    } else {
        endEyedropper();
    }
    active().press(event);
}

void ToolManager::move(const CellEvent& event) {
    // A plain left drag (Alt let go, or the pick's release missed) is the chosen tool's.
    if (eyedropping_ && event.only(Qt::LeftButton) && !event.altHeld())
        endEyedropper();
    active().move(event);
}

void ToolManager::release(const CellEvent& event) {
    active().release(event);
    endEyedropper();
}

} // namespace dat
