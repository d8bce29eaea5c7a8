// The selection's commands and keys, which act on the tool manager's selections.
#include "ui/MainWindow.h"

#include "ui/SelectionCommands.h"
#include "ui/tools/ToolManager.h"

#include <QStatusBar>

namespace dat {

// Creates the object behind the selection commands and gives it the document, tools, menu,
// viewports and message callbacks it works with. The tools and controls must exist before this
// runs, and it must run before primaryPressSelects.
void MainWindow::buildSelection() {
    MainWindowControls& c = controls_;
    selectionCommands_ = std::make_unique<SelectionCommands>(
        SelectionSite{document_, *tools_, currentColour_, *c.editMenu, *statusBar(), *c.primaryViewport,
                      *c.secondaryViewport, [this] { return focusedView(); },
                      [this](const QString& text) { showStatus(text); },
                      [this](const QString& text) { showMessage(text); }});
}

// When true, onPrimaryCellPressed leaves the press alone and picks no colour.
bool MainWindow::primaryPressSelects() const {
    return selectionCommands_->selectsInPrimary();
}

} // namespace dat
