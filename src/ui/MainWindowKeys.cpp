// The keyboard: shortcuts of the File menu, a Tools menu of the tool manager's actions with
// their letters, and PageUp and PageDown, which page the focused view as its "previous" and
// "next" do. Letters reach a box that has the focus as typed text (a line edit takes them
// before any shortcut); Escape closes the entry list (MainWindowLayout.cpp) and the collage.
#include "ui/MainWindow.h"
#include "ui/NamedActions.h"

#include "ui/tools/ToolManager.h"
#include "ui/views/PictureView.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace dat {

using View = EditorDocument::View;

void MainWindow::buildKeys() {
    MainWindowControls& c = controls_;
    c.openDatFileAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    c.exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    c.saveImageAction = NewNamedAction(c.fileMenu, "Save Image", "saveImageAction");
    c.saveImageAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    c.fileMenu->insertAction(c.openBitmapAction, c.saveImageAction);
    connect(c.saveImageAction, &QAction::triggered, this, &MainWindow::onSaveImageClick);

    c.viewMenu->addSeparator();
    c.pagePreviousAction = AddNamedAction(c.viewMenu, "Previous picture", "pagePreviousAction");
    c.pagePreviousAction->setShortcut(QKeySequence(Qt::Key_PageUp));
    c.pageNextAction = AddNamedAction(c.viewMenu, "Next picture", "pageNextAction");
    c.pageNextAction->setShortcut(QKeySequence(Qt::Key_PageDown));
    connect(c.pagePreviousAction, &QAction::triggered, this, [this] {
        if (focusedView() == View::Primary)
            onPrimaryPreviousClick();
        else
            onSecondaryPreviousClick();
    });
    connect(c.pageNextAction, &QAction::triggered, this, [this] {
        if (focusedView() == View::Primary)
            onPrimaryNextClick();
        else
            onSecondaryNextClick();
    });

    // Before Help, which stays last.
    c.toolsMenu = new QMenu("Tools", menuBar());
    c.toolsMenu->setObjectName("toolsMenu");
    menuBar()->insertMenu(menuBar()->actions().constLast(), c.toolsMenu);
    tools_->penAction()->setShortcut(QKeySequence(Qt::Key_P));
    tools_->replaceColourAction()->setShortcut(QKeySequence(Qt::Key_C));
    tools_->fillAction()->setShortcut(QKeySequence(Qt::Key_F));
    tools_->penAction()->setObjectName("penAction");
    tools_->replaceColourAction()->setObjectName("replaceColourAction");
    tools_->fillAction()->setObjectName("fillAction");
    c.toolsMenu->addActions(tools_->actions());
}

View MainWindow::focusedView() const {
    const QWidget* focus = QApplication::focusWidget();
    const auto holdsFocus = [focus](const QWidget* nameBox, const QWidget* view) {
        return focus != nullptr && (focus == nameBox || focus == view || view->isAncestorOf(focus));
    };
    if (holdsFocus(controls_.secondaryNameBox, controls_.secondaryViewport))
        return View::Secondary;
    if (holdsFocus(controls_.primaryNameBox, controls_.primaryViewport))
        return View::Primary;
    return activeView_;
}

} // namespace dat
