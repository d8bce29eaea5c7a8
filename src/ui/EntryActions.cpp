/*
 * Runs the commands on archive entries that the lists offer in their menus. Most follow one path:
 * take the selection through a callback, ask the user through EditorPrompts, let EditorDocument do
 * the change, then send a status line. A cancelled prompt ends the command silently, and an
 * exception from the document becomes a message box with no status line after it. Entries are
 * plain index numbers that a change can make stale, so names needed for the status text are copied
 * before the document is changed.
 */
#include "ui/EntryActions.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "bitmap/PictureReplacement.h"
#include "host/DatError.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/RawEntries.h"
#include "image/ZoomedRender.h"
#include "ui/EditorDocument.h"
#include "ui/EditorPrompts.h"
#include "ui/FullPathText.h"
#include "ui/PaletteChoiceDialog.h"

#include <QAction>
#include <QKeySequence>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace dat {

namespace {

const QString PictureFileFilter = QStringLiteral("Pictures (*.png *.bmp *.gif);;All files (*)");
const QString ChunkFileFilter = QStringLiteral("Chunks (*.bin);;All files (*)");

// Latin-1 maps each byte to one character, so a name of arbitrary bytes can be shown and typed
// back through typedText unchanged. The size is passed so that a zero byte does not cut the name
// short.
QString byteText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The inverse of byteText. Characters outside Latin-1 have no byte here and do not survive the
// conversion.
std::string typedText(const QString& typed) {
    return typed.toLatin1().toStdString();
}

// The parent owns the action, so it is not deleted by hand; the object name lets it be found with
// findChild.
QAction* NewEntryAction(QObject* parent, const QString& caption, const char* objectName) {
    auto* action = new QAction(caption, parent);
    action->setObjectName(objectName);
    return action;
}

// The first "uNNN" whose name with type no entry bears, as a suggestion for a new entry.
QString FreeNamePart(const Document& tables, const std::string& type) {
    // Numbers are padded to three digits and simply grow after that: 7 gives "u007", 1000 gives
    // "u1000".
    for (int number = 0; number < 10000; ++number) {
        // The longest text is "u9999", which takes six bytes with its terminator.
        char part[9];
        std::snprintf(part, sizeof part, "u%03d", number);
        if (FindFirstEntry(tables, part + type) == NoEntry)
            return part;
    }
    // All ten thousand names are taken: the user gets an empty field instead of a suggestion.
    return {};
}

// The type is the last four characters, "RLEi" in "u000RLEi". A shorter name has no type and gives
// an empty string.
std::string TypeOf(const std::string& name) {
    return name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
}

// What the status lines call entries: "u000RLEi" or "3 entries".
QString EntriesText(const Document& tables, const std::vector<int>& entries, const QString& several) {
    // Callers return early on an empty list, so this is reached with at least one entry, and each
    // must be a valid index into EntryNames.
    if (entries.size() == 1)
        return byteText(tables.EntryNames[static_cast<size_t>(entries.front())]);
    return QString::number(entries.size()) + " " + several;
}

} // namespace

// document and prompts are kept by reference and must outlive this object. The selection function
// may be called before the constructor returns, through updateEnabled, so whatever it reads must
// already exist.
EntryActions::EntryActions(EditorDocument& document, EditorPrompts& prompts,
                           std::function<std::vector<int>()> selection, QObject* parent)
    : QObject(parent), document_(document), prompts_(prompts), selection_(std::move(selection)),
      addPicture_(NewEntryAction(this, "Add picture...", "addPictureAction")),
      rename_(NewEntryAction(this, "Rename...", "renameEntryAction")),
      delete_(NewEntryAction(this, "Delete", "deleteEntryAction")),
      changePalette_(NewEntryAction(this, "Change palette...", "changeEntriesPaletteAction")),
      duplicate_(NewEntryAction(this, "Duplicate...", "duplicateEntryAction")),
      exportRaw_(NewEntryAction(this, "Export raw...", "exportRawAction")),
      replaceRaw_(NewEntryAction(this, "Replace raw...", "replaceRawAction")) {
    // Only where a list has the focus: the views have Del of their own.
    delete_->setShortcut(QKeySequence::Delete);
    // With this context the shortcut works only for widgets the action was added to and their
    // children; putting it in a menu alone does not give a list the Del key.
    delete_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(addPicture_, &QAction::triggered, this, &EntryActions::addPicture);
    connect(rename_, &QAction::triggered, this, &EntryActions::renameEntry);
    connect(delete_, &QAction::triggered, this, &EntryActions::deleteEntries);
    connect(changePalette_, &QAction::triggered, this, &EntryActions::changePalette);
    connect(duplicate_, &QAction::triggered, this, &EntryActions::duplicateEntry);
    connect(exportRaw_, &QAction::triggered, this, &EntryActions::exportRaw);
    connect(replaceRaw_, &QAction::triggered, this, &EntryActions::replaceRaw);
    // Opening an archive or renumbering entries can change which selected numbers are valid
    // without the list's selection changing, so the document's signals refresh the actions as
    // well.
    connect(&document_, &EditorDocument::archiveOpened, this, &EntryActions::updateEnabled);
    connect(&document_, &EditorDocument::entriesRenumbered, this, &EntryActions::updateEnabled);
    updateEnabled();
}

QList<QAction*> EntryActions::actions() const {
    return {addPicture_, rename_, delete_, changePalette_, duplicate_, exportRaw_, replaceRaw_};
}

// Filters what the list reports, since its numbers may be out of date or repeated: with six
// entries, a selection of 5, 2, 2, -1 and 6 becomes 2, 5. The other methods index the tables with
// the result without checking again.
std::vector<int> EntryActions::selectedEntries() const {
    if (!document_.isOpen() || !selection_)
        return {};
    std::set<int> entries;
    for (int entry : selection_())
        if (entry >= 0 && entry < document_.tables().EntryCount)
            entries.insert(entry);
    return {entries.begin(), entries.end()};
}

int EntryActions::singleEntry() const {
    const std::vector<int> entries = selectedEntries();
    return entries.size() == 1 ? entries.front() : NoEntry;
}

// "Add picture..." is left out because it needs no selection; it stays enabled and explains itself
// when no archive is open. With no archive the selection is empty, so the tables are not indexed.
void EntryActions::updateEnabled() {
    const std::vector<int> entries = selectedEntries();
    const Document& tables = document_.tables();
    const bool one = entries.size() == 1;
    // One picture among the selected entries is enough, since changePalette passes over the
    // others.
    const bool anyPicture = std::any_of(entries.begin(), entries.end(), [&](int entry) {
        return IsImageEntryName(tables.EntryNames[static_cast<size_t>(entry)]);
    });
    for (QAction* single : {rename_, duplicate_, exportRaw_, replaceRaw_})
        single->setEnabled(one);
    delete_->setEnabled(!entries.empty());
    changePalette_->setEnabled(anyPicture);
}

// The function set by setStartFolder is asked each time a dialog opens, so the folder can change
// between commands.
std::filesystem::path EntryActions::startFolder() const {
    if (startFolder_)
        return startFolder_();
    return document_.archivePath().parent_path();
}

QString EntryActions::archiveText() const {
    return FullPathText(document_.archivePath());
}

void EntryActions::addPicture() {
    if (!document_.isOpen()) {
        prompts_.showMessage("No archive is open: open one with \"Open DAT file\" first; nothing was added.");
        return;
    }
    const QString chosen = prompts_.askForFile(
        false, "Add picture", QString::fromStdString(startFolder().string()), PictureFileFilter);
    if (chosen.isEmpty())
        return;
    const std::optional<QString> typed = prompts_.askForText(
        "Name of the new picture:", FreeNamePart(document_.tables(), std::string(ImageTag)));
    if (!typed)
        return;
    // Colours are matched to the palette the primary view draws with; the picture names it.
    const Document& tables = document_.tables();
    // The reference is only read before the document is changed. A picture that is not decoded has
    // no palette number to use, and palette 0 stands in, as it does for a number outside the
    // archive's palettes.
    const PixelGrid& primary = document_.picture(EditorDocument::View::Primary);
    int palette = primary.decoded() ? primary.paletteNumber() : 0;
    if (palette < 0 || palette >= tables.PaletteCount)
        palette = 0;
    const std::string name = CompleteEntryName(typedText(*typed));
    std::string colourNote;
    // Reading the file, matching its colours and adding the entry share one try block: a failure
    // in any of them shows its message and returns before pictureAdded is sent.
    try {
        const std::filesystem::path path(chosen.toStdString());
        const PictureIndexes picture = ReadPictureIndexes(path, PaletteColours(tables, palette));
        document_.addPicture(typedText(*typed), palette, ContentOfPicture(picture).grid);
        colourNote = IndexMatchNote(path, picture);
    } catch (const std::exception& error) {
        prompts_.showMessage(QString::fromStdString(error.what()));
        return;
    }
    // The new entry is taken to be the last of the index, so EntryCount is read again after the
    // addition: with 12 entries before, this sends 12. If additions ever went elsewhere, this
    // number would have to come from the document.
    emit pictureAdded(document_.tables().EntryCount - 1);
    emit statusMessage("Added " + byteText(name) + " from " + chosen + " to " + archiveText() +
                       (colourNote.empty() ? QString() : "; " + QString::fromStdString(colourNote)));
}

void EntryActions::renameEntry() {
    const int entry = singleEntry();
    if (entry == NoEntry)
        return;
    // A copy, not a reference: the name in the tables changes below, and the old one is still
    // needed for the comparison and the status line.
    const std::string name = document_.tables().EntryNames[static_cast<size_t>(entry)];
    const std::optional<QString> typed =
        prompts_.askForText("New name of " + byteText(name) + ":", byteText(name));
    if (!typed)
        return;
    try {
        document_.renameEntry(entry, typedText(*typed));
    } catch (const std::exception& error) {
        prompts_.showMessage(QString::fromStdString(error.what()));
        return;
    }
    // Read back from the tables so that the line shows the name as stored, which need not be the
    // text as typed. If it equals the old name, nothing is announced.
    const std::string& now = document_.tables().EntryNames[static_cast<size_t>(entry)];
    if (now != name)
        emit statusMessage("Renamed " + byteText(name) + " to " + byteText(now) + " in " + archiveText());
}

void EntryActions::deleteEntries() {
    const std::vector<int> entries = selectedEntries();
    if (entries.empty())
        return;
    // Put together before the deletion, after which these numbers no longer stand for the same
    // entries.
    const QString deleted = EntriesText(document_.tables(), entries, "entries");
    try {
        document_.deleteEntries(entries);
    } catch (const std::exception& error) {
        prompts_.showMessage(QString::fromStdString(error.what()));
        return;
    }
    emit statusMessage("Deleted " + deleted + " from " + archiveText());
}

void EntryActions::changePalette() {
    const Document& tables = document_.tables();
    // A mixed selection is allowed: only the image entries are collected, and they alone are
    // counted in the dialog and the status line.
    std::vector<int> pictures;
    for (int entry : selectedEntries())
        if (IsImageEntryName(tables.EntryNames[static_cast<size_t>(entry)]))
            pictures.push_back(entry);
    if (pictures.empty())
        return;
    // The list starts at the palette the first picture uses now.
    int current = -1;
    // Finding the current palette only serves the dialog's starting row. If the first picture's
    // header can't be read, the exception is dropped, current stays -1 and the user can still
    // choose.
    try {
        const ImageHeader header = ReadImageHeader(
            document_.archiveFile(), tables.IndexTable[static_cast<size_t>(pictures.front())].offset);
        current = SelectPalette(tables, header.palette, document_.carriedPalette());
    } catch (const std::exception&) {
    }
    PaletteChoiceDialog dialog(tables, EntriesText(tables, pictures, "pictures"), current);
    if (prompts_.runDialog(dialog) != QDialog::Accepted)
        return;
    const int palette = dialog.chosenPalette();
    // An accepted dialog may still carry no valid choice; the check also guards the PaletteNames
    // lookup in the status line.
    if (palette < 0 || palette >= tables.PaletteCount)
        return;
    try {
        // All pictures go to the document in one call rather than one by one, so that the change
        // is a single undo step.
        document_.setImagesPalette(pictures, palette);
    } catch (const std::exception& error) {
        prompts_.showMessage(QString::fromStdString(error.what()));
        return;
    }
    const QString uses = pictures.size() == 1 ? " now uses the palette " : " now use the palette ";
    emit statusMessage(EntriesText(tables, pictures, "pictures") + uses +
                       byteText(tables.PaletteNames[static_cast<size_t>(palette)]) + ", written into " +
                       archiveText());
}

void EntryActions::duplicateEntry() {
    const int entry = singleEntry();
    if (entry == NoEntry)
        return;
    const std::string name = document_.tables().EntryNames[static_cast<size_t>(entry)];
    // The suggestion keeps the original's type: when u000RLEi and u001RLEi exist, copying either
    // suggests "u002".
    const std::optional<QString> typed = prompts_.askForText("Name of the copy of " + byteText(name) + ":",
                                                             FreeNamePart(document_.tables(), TypeOf(name)));
    if (!typed)
        return;
    int copy = NoEntry;
    try {
        copy = document_.duplicateEntry(entry, typedText(*typed));
    } catch (const std::exception& error) {
        prompts_.showMessage(QString::fromStdString(error.what()));
        return;
    }
    // The copy's number comes from the document, so its name is looked up there and no place in
    // the index is assumed. NoEntry means there is no copy to announce.
    if (copy != NoEntry)
        emit statusMessage("Duplicated " + byteText(name) + " as " +
                           byteText(document_.tables().EntryNames[static_cast<size_t>(copy)]) + " in " +
                           archiveText());
}

void EntryActions::exportRaw() {
    const int entry = singleEntry();
    if (entry == NoEntry)
        return;
    const std::string name = document_.tables().EntryNames[static_cast<size_t>(entry)];
    // The file name is built from PrintableName and not from the raw name, whose bytes need not
    // suit a file name. The suggestion includes the start folder, so the dialog opens there with
    // the name filled in.
    const QString suggested =
        QString::fromStdString((startFolder() / (PrintableName(name) + ".bin")).string());
    const QString chosen = prompts_.askForFile(true, "Export raw", suggested, ChunkFileFilter);
    if (chosen.isEmpty())
        return;
    try {
        document_.exportRaw(entry, std::filesystem::path(chosen.toStdString()));
    } catch (const std::exception& error) {
        prompts_.showMessage(QString::fromStdString(error.what()));
        return;
    }
    emit statusMessage("Exported the chunk of " + byteText(name) + " as " + chosen);
}

void EntryActions::replaceRaw() {
    const int entry = singleEntry();
    if (entry == NoEntry)
        return;
    // Copied before the chunk is replaced, so the status line names the entry the user picked.
    const std::string name = document_.tables().EntryNames[static_cast<size_t>(entry)];
    const QString chosen = prompts_.askForFile(
        false, "Replace raw", QString::fromStdString(startFolder().string()), ChunkFileFilter);
    if (chosen.isEmpty())
        return;
    try {
        document_.replaceRaw(entry, std::filesystem::path(chosen.toStdString()));
    } catch (const std::exception& error) {
        prompts_.showMessage(QString::fromStdString(error.what()));
        return;
    }
    emit statusMessage("Replaced the chunk of " + byteText(name) + " with " + chosen + " in " +
                       archiveText());
}

// Works on the entries the drag hands over, not on the selection, so it repeats the range check
// and the removal of duplicates that selectedEntries does.
void EntryActions::moveEntries(const std::vector<int>& entries, int beforeEntry) {
    if (!document_.isOpen())
        return;
    const Document& tables = document_.tables();
    std::set<int> moving;
    for (int entry : entries)
        if (entry >= 0 && entry < tables.EntryCount)
            moving.insert(entry);
    if (moving.empty())
        return;
    const std::vector<int> moved(moving.begin(), moving.end());
    // The text is made before the move, while the numbers still match the tables; afterwards the
    // same numbers may belong to other entries.
    const QString what = EntriesText(tables, moved, "entries");
    // The entry the moved ones stand before afterwards (none when they end the index).
    const std::vector<int> order = OrderWithEntriesBefore(tables.EntryCount, moved, beforeEntry);
    // The set is sorted, so moved.back() is the highest entry and the last of the moved group.
    // With five entries, moving 1 and 3 before 0 gives the order 1, 3, 0, 2, 4: the one after 3 is
    // 0, and its name goes into the status line. This relies on the order holding every entry of
    // the index.
    const auto after = std::find(order.begin(), order.end(), moved.back()) + 1;
    const QString where = after == order.end()
                              ? QString("to the end of the index")
                              : "before " + byteText(tables.EntryNames[static_cast<size_t>(*after)]);
    try {
        // A false result ends the command without a status line or a message, unlike an exception,
        // which is shown to the user.
        if (!document_.moveEntries(moved, beforeEntry))
            return;
    } catch (const std::exception& error) {
        prompts_.showMessage(QString::fromStdString(error.what()));
        return;
    }
    emit statusMessage("Moved " + what + " " + where + " in " + archiveText());
}

} // namespace dat
