#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

class QAction;

namespace dat {

class EditorDocument;
class EditorPrompts;

// What can be done to the entries a list selects: "Add picture...", "Rename...", "Delete",
// "Change palette...", "Duplicate...", "Export raw..." and "Replace raw...", each write one
// undo step of the document. The classic entry list and the workspace's entries table each
// give the selection (0-based entries) as a function and put the actions in their menus; a
// refusal is a message, what was done a status line.
class EntryActions : public QObject {
    Q_OBJECT
public:
    EntryActions(EditorDocument& document, EditorPrompts& prompts,
                 std::function<std::vector<int>()> selection, QObject* parent = nullptr);

    // In menu order.
    QList<QAction*> actions() const;
    QAction* addPictureAction() const { return addPicture_; }
    QAction* renameEntryAction() const { return rename_; }
    QAction* deleteEntryAction() const { return delete_; } // Del, where a list it is added to has the focus
    QAction* changeEntriesPaletteAction() const { return changePalette_; }
    QAction* duplicateEntryAction() const { return duplicate_; }
    QAction* exportRawAction() const { return exportRaw_; }
    QAction* replaceRawAction() const { return replaceRaw_; }

    // Where the file dialogs start (by default the open archive's folder).
    void setStartFolder(std::function<std::filesystem::path()> folder) { startFolder_ = std::move(folder); }
    // Enables what the selection allows now: the lists call it when theirs changes.
    void updateEnabled();

    // Drag to reorder: entries go just before beforeEntry (NoEntry: to the end), one step.
    void moveEntries(const std::vector<int>& entries, int beforeEntry);

signals:
    // A line for the status bar: what a command did.
    void statusMessage(const QString& text);
    // "Add picture..." added entry: the window shows it (before the status line comes).
    void pictureAdded(int entry);

private:
    void addPicture();
    void renameEntry();
    void deleteEntries();
    void changePalette();
    void duplicateEntry();
    void exportRaw();
    void replaceRaw();

    // The selection, each entry of the index once, in index order.
    std::vector<int> selectedEntries() const;
    // The one entry selected; NoEntry when none or several are (or no archive is open).
    int singleEntry() const;
    std::filesystem::path startFolder() const;
    QString archiveText() const; // the archive's full path, as status lines name it

    EditorDocument& document_;
    EditorPrompts& prompts_;
    std::function<std::vector<int>()> selection_;
    std::function<std::filesystem::path()> startFolder_;
    QAction* addPicture_;
    QAction* rename_;
    QAction* delete_;
    QAction* changePalette_;
    QAction* duplicate_;
    QAction* exportRaw_;
    QAction* replaceRaw_;
};

} // namespace dat
