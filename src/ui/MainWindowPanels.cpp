// The workspace's panels joined to the window's commands: the entries table shows, edits and
// reorders entries with the entry list's actions, and the palette grid's range is what the
// Palette menu's gradient fills.
#include "ui/MainWindow.h"

#include "archive/EntryLookup.h"
#include "ui/EntryActions.h"
#include "ui/ExchangeCommands.h"
#include "ui/UnsavedChangesGuard.h"
#include "ui/entries/EntriesPanel.h"
#include "ui/palette/PalettePanel.h"
#include "ui/palette/PaletteWork.h"
#include "ui/views/PictureView.h"
#include "ui/widgets/PictureSurface.h"
#include "ui/workspace/WorkspaceLayout.h"

#include <QAction>
#include <QLineEdit>

namespace dat {

void MainWindow::buildPanels() {
    auto* panel = new EntriesPanel(document_);
    workspace_->setEntriesPanel(panel);
    panel->setThumbnailsShown(workspace_->thumbnailsShown());
    panel->setTransparentIndex(workspace_->transparentIndex());
    connect(workspace_, &WorkspaceLayout::thumbnailsToggled, panel, &EntriesPanel::setThumbnailsShown);
    connect(workspace_, &WorkspaceLayout::transparentIndexChanged, panel, &EntriesPanel::setTransparentIndex);
    connect(panel, &EntriesPanel::entryActivated, this, &MainWindow::showActivatedEntry);

    // The table's own actions, on its selection; they and the entry list's do the same.
    auto* actions = new EntryActions(
        document_, prompts_, [panel] { return panel->selectedEntries(); }, panel);
    actions->setStartFolder([this] { return exportFolder(); });
    auto* exportSelected = new QAction("Export selected...", panel);
    exportSelected->setObjectName("exportSelectedAction");
    connect(exportSelected, &QAction::triggered, this,
            [this, panel] { exchange_->exportEntries(panel->selectedEntries()); });
    QList<QAction*> menu = actions->actions();
    menu.append(exportSelected);
    panel->setContextActions(menu);
    panel->addAction(actions->deleteEntryAction()); // Del deletes while the table has the focus
    connect(panel, &EntriesPanel::selectionChanged, actions, &EntryActions::updateEnabled);
    connect(panel, &EntriesPanel::selectionChanged, this,
            [panel, exportSelected] { exportSelected->setEnabled(!panel->selectedEntries().empty()); });
    connect(panel, &EntriesPanel::moveRequested, actions, &EntryActions::moveEntries);
    connect(actions, &EntryActions::statusMessage, this, &MainWindow::showStatus);
    connect(actions, &EntryActions::pictureAdded, this,
            [this](int entry) { showActivatedEntry(entry, false); });
    actions->updateEnabled();
    exportSelected->setEnabled(false);

    // The gradient fills the range chosen on the palette panel's grid.
    PalettePanel& palette = workspace_->palettePanel();
    paletteWork_->setSelectedRange([&palette] { return palette.selectedRange(); });
}

void MainWindow::showActivatedEntry(int entry, bool secondary) {
    const Document& tables = document_.tables();
    if (entry < 0 || entry >= tables.EntryCount || static_cast<size_t>(entry) >= tables.EntryNames.size())
        return;
    const std::string& name = tables.EntryNames[static_cast<size_t>(entry)];
    const QString shownName = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    if (!IsImageEntryName(name)) {
        showStatus(describeEntry(entry + 1));
        return;
    }
    if (!secondary) {
        controls_.primaryNameBox->setText(shownName);
        showPrimaryPicture(entry);
        return;
    }
    if (!unsavedChanges_->mayGoOn("showing " + shownName))
        return;
    controls_.secondaryNameBox->setText(shownName);
    showSecondaryEntry(entry);
}

} // namespace dat
