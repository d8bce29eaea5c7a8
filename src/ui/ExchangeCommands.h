#pragma once

#include <QObject>

#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace dat {

class EditorPrompts;
class MainWindow;

// The File menu's exchanges with other editors: the format "Store as Bitmap" writes
// ("Bitmap format"), and what dat-tool's export-all, import-all and sheet-export do, on the
// open archive: "Export all...", "Import all..." (one undo step) and "Export sprite sheet...".
// Files are written as dat-tool writes them (the same names, manifest and atlas), so that
// either takes back what the other wrote.
class ExchangeCommands : public QObject {
    Q_OBJECT
public:
    // Puts its items into window's File menu, before its "Exit".
    ExchangeCommands(MainWindow& window, EditorPrompts& prompts);

    void exportAll();
    // "Export all..." for some pictures only (entry numbers; those that are no pictures
    // are passed over): the manifest lists only those.
    void exportEntries(const std::vector<int>& entries);
    void importAll();
    void exportSheet();

private:
    void buildMenu();
    void exportPictures(const std::optional<std::vector<int>>& entries);

    MainWindow& window_;
    EditorPrompts& prompts_;
};

} // namespace dat
