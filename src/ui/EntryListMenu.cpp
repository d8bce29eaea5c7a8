// The entry list's context menu (the entry actions on its current row), and how the list,
// paging and the views follow the index when its entries change.
#include "ui/MainWindow.h"

#include "archive/EntryLookup.h"
#include "ui/EntryActions.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include <algorithm>
#include <vector>

namespace dat {

namespace {

QString byteText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// How many of the entries before entry (as numbered before) are left: the number now of
// the first one left at or after it.
int EntriesLeftBefore(const std::vector<int>& newNumberOf, int entry) {
    int left = 0;
    for (int i = 0; i < entry && static_cast<size_t>(i) < newNumberOf.size(); ++i)
        left += newNumberOf[static_cast<size_t>(i)] != NoEntry ? 1 : 0;
    return left;
}

} // namespace

void MainWindow::buildEntryListMenu() {
    MainWindowControls& c = controls_;
    QListWidget* list = c.entryList;
    entryActions_ = new EntryActions(
        document_, prompts_,
        [list]() -> std::vector<int> {
            if (list->currentRow() < 0)
                return {};
            return {list->currentRow()};
        },
        this);
    entryActions_->setStartFolder([this] { return exportFolder(); });
    c.entryListMenu = new QMenu(list);
    c.entryListMenu->setObjectName("entryListMenu");
    c.entryListMenu->addActions(entryActions_->actions());
    c.addPictureAction = entryActions_->addPictureAction();
    c.renameEntryAction = entryActions_->renameEntryAction();
    c.deleteEntryAction = entryActions_->deleteEntryAction();
    list->addAction(c.deleteEntryAction); // Del deletes while the list has the focus
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The entry under the pointer becomes the current one; below the last one there is none.
        QListWidget* entries = controls_.entryList;
        QListWidgetItem* item = entries->itemAt(at);
        if (item)
            entries->setCurrentItem(item);
        else
            entries->setCurrentRow(-1);
        entryActions_->updateEnabled();
        controls_.entryListMenu->popup(entries->viewport()->mapToGlobal(at));
    });
    connect(list, &QListWidget::currentRowChanged, entryActions_, &EntryActions::updateEnabled);
    connect(entryActions_, &EntryActions::statusMessage, this, &MainWindow::showStatus);
    connect(entryActions_, &EntryActions::pictureAdded, this, [this](int entry) {
        controls_.primaryNameBox->setText(
            byteText(document_.tables().EntryNames[static_cast<size_t>(entry)]));
        showPrimaryImage();
    });
    connect(&document_, &EditorDocument::entriesRenumbered, this, &MainWindow::onEntriesRenumbered);
}

void MainWindow::onEntriesRenumbered(const std::vector<int>& newNumberOf) {
    const Document& tables = document_.tables();
    // Paging positions count the index as 0, entry e as e + 1.
    const int wasPrimary = pagedEntry(EditorDocument::View::Primary) - 1;
    for (EditorDocument::View view : {EditorDocument::View::Primary, EditorDocument::View::Secondary}) {
        int paged = pagedEntry(view);
        const int entry = paged - 1;
        const bool known = entry >= 0 && static_cast<size_t>(entry) < newNumberOf.size();
        if (known && newNumberOf[static_cast<size_t>(entry)] != NoEntry)
            paged = newNumberOf[static_cast<size_t>(entry)] + 1;
        else if (known)
            paged = EntriesLeftBefore(newNumberOf, entry); // "next" goes on where the entry was
        setPagedEntry(view, std::clamp(paged, 0, static_cast<int>(tables.EntryCount)));
    }
    fillEntryLists();

    // A name box whose name no entry bears any more names its view's entry as it is called
    // now; the primary view of an entry that is gone takes the picture that took its place.
    auto stillNamed = [&](const QLineEdit* box) {
        return !ResolveEntryName(tables, box->text().toLatin1().toStdString(), NameMatch::First).empty();
    };
    auto isPicture = [&](int i) { return IsImageEntryName(tables.EntryNames[static_cast<size_t>(i)]); };
    if (!stillNamed(controls_.primaryNameBox)) {
        int entry = document_.shownEntry(EditorDocument::View::Primary);
        if (entry == NoEntry && wasPrimary >= 0) {
            const int from = EntriesLeftBefore(newNumberOf, wasPrimary);
            for (int i = from; i < tables.EntryCount && entry == NoEntry; ++i)
                entry = isPicture(i) ? i : NoEntry;
            for (int i = from - 1; i >= 0 && entry == NoEntry; --i)
                entry = isPicture(i) ? i : NoEntry;
        }
        if (entry != NoEntry)
            controls_.primaryNameBox->setText(byteText(tables.EntryNames[static_cast<size_t>(entry)]));
    }
    const int secondary = document_.shownEntry(EditorDocument::View::Secondary);
    if (!stillNamed(controls_.secondaryNameBox) && secondary != NoEntry)
        controls_.secondaryNameBox->setText(byteText(tables.EntryNames[static_cast<size_t>(secondary)]));
}

} // namespace dat
