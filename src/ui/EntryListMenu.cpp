// The entry list's context menu: "Add picture...", "Rename..." and "Delete", each one undo
// step; and how the list, paging and the views follow the index when its entries change.
#include "ui/MainWindow.h"
#include "ui/NamedActions.h"

#include "archive/EntryLookup.h"
#include "bitmap/PictureReplacement.h"
#include "host/DatError.h"
#include "host/Folders.h"
#include "image/ZoomedRender.h"
#include "ui/EditorPrompts.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include <algorithm>
#include <cstdio>

namespace dat {

namespace {

QString byteText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

const QString PictureFileFilter = QStringLiteral("Pictures (*.png *.bmp *.gif);;All files (*)");

// The first "uNNN" name no entry bears, as a suggestion for a new picture.
QString FreePictureName(const Document& tables) {
    for (int number = 0; number < 10000; ++number) {
        char name[9];
        std::snprintf(name, sizeof name, "u%03d", number);
        if (FindFirstEntry(tables, CompleteEntryName(name)) == NoEntry)
            return name;
    }
    return {};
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
    c.entryListMenu = new QMenu(c.entryList);
    c.entryListMenu->setObjectName("entryListMenu");
    c.addPictureAction = AddNamedAction(c.entryListMenu, "Add picture...", "addPictureAction");
    c.renameEntryAction = AddNamedAction(c.entryListMenu, "Rename...", "renameEntryAction");
    c.deleteEntryAction = AddNamedAction(c.entryListMenu, "Delete", "deleteEntryAction");
    c.entryList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(c.entryList, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Rename and Delete act on the entry under the pointer, which becomes the current one.
        QListWidgetItem* item = controls_.entryList->itemAt(at);
        if (item)
            controls_.entryList->setCurrentItem(item);
        controls_.renameEntryAction->setEnabled(item != nullptr);
        controls_.deleteEntryAction->setEnabled(item != nullptr);
        controls_.entryListMenu->popup(controls_.entryList->viewport()->mapToGlobal(at));
    });
    connect(c.addPictureAction, &QAction::triggered, this, &MainWindow::onAddPictureClick);
    connect(c.renameEntryAction, &QAction::triggered, this, &MainWindow::onRenameEntryClick);
    connect(c.deleteEntryAction, &QAction::triggered, this, &MainWindow::onDeleteEntryClick);
    connect(&document_, &EditorDocument::entriesRenumbered, this, &MainWindow::onEntriesRenumbered);
}

void MainWindow::onAddPictureClick() {
    if (!document_.isOpen()) {
        showMessage("No archive is open: open one with \"Open DAT file\" first; nothing was added.");
        return;
    }
    const QString chosen = prompts_.askForFile(
        false, "Add picture", QString::fromStdString(exportFolder().string()), PictureFileFilter);
    if (chosen.isEmpty())
        return;
    const std::optional<QString> typed =
        prompts_.askForText("Name of the new picture:", FreePictureName(document_.tables()));
    if (!typed)
        return;
    // Colours are matched to the palette the primary view draws with; the picture names it.
    const Document& tables = document_.tables();
    const PixelGrid& primary = document_.picture(EditorDocument::View::Primary);
    int palette = primary.decoded() ? primary.paletteNumber() : 0;
    if (palette < 0 || palette >= tables.PaletteCount)
        palette = 0;
    const std::string name = CompleteEntryName(typed->toLatin1().toStdString());
    std::string colourNote;
    try {
        const std::filesystem::path path(chosen.toStdString());
        const PictureIndexes picture = ReadPictureIndexes(path, PaletteColours(tables, palette));
        document_.addPicture(typed->toLatin1().toStdString(), palette, ContentOfPicture(picture).grid);
        colourNote = IndexMatchNote(path, picture);
    } catch (const DatError& error) {
        showError(error);
        return;
    }
    controls_.primaryNameBox->setText(byteText(name));
    showPrimaryImage();
    showStatus("Added " + byteText(name) + " from " + chosen + " to " + archiveFullPath() +
               (colourNote.empty() ? QString() : "; " + QString::fromStdString(colourNote)));
}

void MainWindow::onRenameEntryClick() {
    const int entry = controls_.entryList->currentRow();
    if (!document_.isOpen() || entry < 0 || entry >= document_.tables().EntryCount)
        return;
    const std::string name = document_.tables().EntryNames[static_cast<size_t>(entry)];
    const std::optional<QString> typed =
        prompts_.askForText("New name of " + byteText(name) + ":", byteText(name));
    if (!typed)
        return;
    try {
        document_.renameEntry(entry, typed->toLatin1().toStdString());
    } catch (const DatError& error) {
        showError(error);
        return;
    }
    const std::string& now = document_.tables().EntryNames[static_cast<size_t>(entry)];
    if (now != name)
        showStatus("Renamed " + byteText(name) + " to " + byteText(now) + " in " + archiveFullPath());
}

void MainWindow::onDeleteEntryClick() {
    const int entry = controls_.entryList->currentRow();
    if (!document_.isOpen() || entry < 0 || entry >= document_.tables().EntryCount)
        return;
    const std::string name = document_.tables().EntryNames[static_cast<size_t>(entry)];
    try {
        document_.deleteEntry(entry);
    } catch (const DatError& error) {
        showError(error);
        return;
    }
    showStatus("Deleted " + byteText(name) + " from " + archiveFullPath());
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
