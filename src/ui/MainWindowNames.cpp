// Typed names as commands take them, what an entry is, and the status bar.
#include "ui/MainWindow.h"

#include "archive/EntryLookup.h"
#include "ui/FullPathText.h"

#include <QStatusBar>

#include <filesystem>

namespace dat {

namespace {

QString printable(std::string_view name) {
    return QString::fromStdString(PrintableName(name));
}

} // namespace

void MainWindow::showStatus(const QString& text) {
    statusBar()->showMessage(text);
}

QString MainWindow::statusText() const {
    // QMainWindow::statusBar() is not const, since it creates the bar on first use, so reading the
    // text needs the cast.
    return const_cast<MainWindow*>(this)->statusBar()->currentMessage();
}

QString MainWindow::archiveFullPath() const {
    return FullPathText(document_.archivePath());
}

// Takes a position in the paging ring, not an entry number: 0 is the index itself and position p
// is entry p - 1. A position outside the tables gives an empty text.
QString MainWindow::describeEntry(int position) const {
    const Document& tables = document_.tables();
    // The last position equals the table size, hence > and not >=: with 5 entries, position 5 is
    // valid and reads row 4.
    if (position < 0 || static_cast<size_t>(position) > tables.IndexTable.size() ||
        static_cast<size_t>(position) > tables.EntryNames.size())
        return {};
    const std::string name(IndexPositionName(tables, position));
    // The index's own length is its size field, as the file holds it.
    const int32_t length = position == 0 ? static_cast<int32_t>(tables.IndexSizeField)
                                         : tables.IndexTable[static_cast<size_t>(position - 1)].length;
    // The last case quotes the name's final four characters, or the whole name if it is shorter.
    QString kind;
    if (position == 0)
        kind = "the index";
    else if (IsPaletteEntryName(name))
        kind = "a palette";
    else if (IsImageEntryName(name))
        kind = "a picture";
    else
        kind = "an entry of type \"" +
               printable(std::string_view(name).substr(name.size() >= 4 ? name.size() - 4 : 0)) + "\"";
    return printable(name) + ": " + kind + ", " + QString::number(length) + " bytes";
}

// Returns the zero-based entry, or NoEntry when the command must stop; nothingDone ends the
// message shown.
int MainWindow::pictureForCommand(const QString& typed, NameMatch match, const QString& nothingDone) {
    if (!archiveIsOpen(nothingDone))
        return NoEntry;
    const std::string typedName = typed.toLatin1().toStdString();
    const std::string name = CompleteEntryName(typedName); // as messages name it
    const Document& tables = document_.tables();
    const std::vector<int> found = ResolveEntryName(tables, typedName, match);
    // When several entries match, the first one found is taken.
    const int entry = found.empty() ? NoEntry : found.front();
    const QString archiveName = QString::fromStdString(tables.ArchivePath.filename().string());
    if (entry == NoEntry) {
        showMessage(archiveName + " holds no entry named \"" + printable(name) + "\"; " + nothingDone);
        return NoEntry;
    }
    if (!IsImageEntryName(name)) {
        // describeEntry wants a ring position, hence entry + 1. section drops the text before the
        // first ": ", because the message has already given the name.
        showMessage("\"" + printable(name) + "\" in " + archiveName + " is not a picture (" +
                    describeEntry(entry + 1).section(": ", 1) + "); " + nothingDone);
        return NoEntry;
    }
    return entry;
}

} // namespace dat
