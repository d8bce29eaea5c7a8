/*
 * Adds the exchange items to the File menu and runs them on the open archive. An export asks for
 * its target first and its options second, and a cancelled question ends the command before
 * anything is written; the import asks only for its folder. The exchange functions then do the
 * work, and their result becomes a status line, with one message box when something was skipped or
 * noted. A std::exception they throw is caught here and shown as a message.
 */
#include "ui/ExchangeCommands.h"

#include "exchange/ExchangeText.h"
#include "exchange/ExportAll.h"
#include "exchange/FolderImport.h"
#include "exchange/ImageFiles.h"
#include "exchange/SheetExport.h"
#include "host/DatError.h"
#include "ui/EditorPrompts.h"
#include "ui/EditorSettings.h"
#include "ui/ExportAllDialog.h"
#include "ui/MainWindow.h"
#include "ui/NamedActions.h"
#include "ui/SheetExportDialog.h"

#include <QActionGroup>
#include <QDialog>
#include <QMenu>
#include <QStringList>

#include <array>
#include <utility>

namespace dat {

namespace {

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

QString ArchiveName(const EditorDocument& document) {
    return PathText(document.archivePath().filename());
}

// The core's message, and that nothing was written when it does not say so itself.
QString NothingWritten(const std::exception& error) {
    const QString text = QString::fromStdString(error.what());
    // The phrase is matched exactly, case included: "disk full" becomes "disk full; nothing was
    // written.", while a message that holds the phrase already is shown unchanged.
    return text.contains("nothing was written") ? text : text + "; nothing was written.";
}

// One report of what a command passed over, however many there were.
QString Listed(const QString& heading, const QStringList& items) {
    // With 25 items the heading is followed by 20 lines and "... and 5 more"; with exactly 20 the
    // closing line is left out.
    constexpr qsizetype ListedAtMost = 20;
    QStringList lines{heading};
    lines << items.mid(0, ListedAtMost);
    if (items.size() > ListedAtMost)
        lines << QString("... and %1 more").arg(items.size() - ListedAtMost);
    return lines.join('\n');
}

QStringList Texts(const std::vector<std::string>& lines) {
    QStringList texts;
    for (const std::string& line : lines)
        texts << QString::fromStdString(line);
    return texts;
}

// The archive as the exports read it, drawn as dat-tool draws it: from palette 0 on.
ExportSource SourceOf(const EditorDocument& document, int zoom) {
    // The values are matched by position, so they must keep the order in which ExportSource takes
    // them.
    return {document.tables(), document.archiveFile(), document.archivePath().filename().string(), zoom, 0};
}

} // namespace

ExchangeCommands::ExchangeCommands(MainWindow& window, EditorPrompts& prompts)
    : window_(window), prompts_(prompts) {
    // The menu is built at once, so window's File menu and its exit action must exist before this
    // object is made.
    buildMenu();
}

void ExchangeCommands::buildMenu() {
    QMenu& fileMenu = *window_.controls().fileMenu;
    QAction& before = *window_.controls().exitAction;

    // Owned by the File menu as its child: inserting a menu does not pass on its ownership.
    auto* formatMenu = new QMenu("Bitmap format", &fileMenu);
    formatMenu->setObjectName("bitmapFormatMenu");
    auto* formats = new QActionGroup(formatMenu);
    formats->setExclusive(true);
    struct Choice {
        const char* caption;
        const char* objectName;
        StoredBitmapFormat format;
    };
    constexpr std::array<Choice, 3> Choices{{
        {"8-bit palette PNG", "storeIndexedPngAction", StoredBitmapFormat::IndexedPng},
        {"8-bit palette BMP", "storeIndexedBmpAction", StoredBitmapFormat::IndexedBmp},
        {"24-bit BMP", "storeTrueColourBmpAction", StoredBitmapFormat::TrueColourBmp},
    }};
    EditorSettings& settings = window_.settings();
    for (const Choice& choice : Choices) {
        QAction* action = AddNamedAction(formatMenu, choice.caption, choice.objectName);
        action->setCheckable(true);
        // setChecked does not emit triggered, so showing the stored format here does not write it
        // back to the settings.
        action->setChecked(settings.storedBitmapFormat() == choice.format);
        formats->addAction(action);
        // The format is copied because Choices ends with this method; settings is held by
        // reference and must outlive the connection, which ends with this object.
        connect(action, &QAction::triggered, this,
                [&settings, format = choice.format] { settings.setStoredBitmapFormat(format); });
    }

    QAction* exportAllAction = NewNamedAction(&fileMenu, "Export all...", "exportAllAction");
    QAction* importAllAction = NewNamedAction(&fileMenu, "Import all...", "importAllAction");
    QAction* exportSheetAction = NewNamedAction(&fileMenu, "Export sprite sheet...", "exportSheetAction");
    // Each insertion lands directly before Exit, so the order of these calls is the order in the
    // menu: format menu, the three commands, separator, Exit.
    fileMenu.insertMenu(&before, formatMenu);
    fileMenu.insertActions(&before, {exportAllAction, importAllAction, exportSheetAction});
    fileMenu.insertSeparator(&before);
    connect(exportAllAction, &QAction::triggered, this, &ExchangeCommands::exportAll);
    connect(importAllAction, &QAction::triggered, this, &ExchangeCommands::importAll);
    connect(exportSheetAction, &QAction::triggered, this, &ExchangeCommands::exportSheet);
}

void ExchangeCommands::exportAll() {
    // std::nullopt, rather than an empty list, says that no selection was made.
    exportPictures(std::nullopt);
}

void ExchangeCommands::exportEntries(const std::vector<int>& entries) {
    exportPictures(entries);
}

void ExchangeCommands::exportPictures(const std::optional<std::vector<int>>& entries) {
    if (!window_.archiveIsOpen("nothing was written."))
        return;
    const QString chosen = prompts_.askForFolder("Export all", PathText(window_.exportFolder()));
    if (chosen.isEmpty())
        return;
    ExportAllDialog dialog(&window_);
    if (prompts_.runDialog(dialog) != QDialog::Accepted)
        return;
    ExportAllOptions options = dialog.options();
    // Set after the dialog has answered, since dialog.options() builds a new object that knows
    // nothing of the selection.
    options.entries = entries;
    const std::filesystem::path folder = chosen.toStdString();
    ExportSource source = SourceOf(window_.document(), 1); // at their own size, as import-all takes them
    // The callback gathers the reasons here while the export runs, so they end up in one message
    // instead of a box for each.
    std::vector<std::string> skipped;
    std::vector<std::string> written;
    try {
        written = ExportAllPictures(source, folder, options,
                                    [&](const std::string& reason) { skipped.push_back(reason); });
    } catch (const std::exception& error) {
        window_.showMessage(NothingWritten(error));
        return;
    }
    QString summary =
        QString("Exported %1 pictures and %2 to %3")
            .arg(written.size())
            .arg(QString::fromUtf8(ManifestFileName.data(), static_cast<qsizetype>(ManifestFileName.size())))
            .arg(PathText(folder));
    if (!skipped.empty())
        summary += QString("; skipped %1").arg(skipped.size());
    // With 40 pictures written and 3 skipped the line ends in "; skipped 3" and the box below
    // lists the reasons; with none skipped the status line is the whole report.
    window_.showStatus(summary);
    if (!skipped.empty())
        window_.showMessage(Listed(summary + ".\nSkipped, no file written:", Texts(skipped)));
}

void ExchangeCommands::importAll() {
    if (!window_.archiveIsOpen("nothing was written."))
        return;
    const QString chosen = prompts_.askForFolder("Import all", PathText(window_.exportFolder()));
    if (chosen.isEmpty())
        return;
    const std::filesystem::path folder = chosen.toStdString();
    EditorDocument& document = window_.document();
    try {
        // Every file is mapped, read and compared before anything is written.
        std::optional<Manifest> manifest = ReadFolderManifest(folder);
        // The manifest is moved into the mapping and must not be read after this call.
        const FolderFiles mapped =
            MapFolderFiles(document.tables(), document.archiveFile(),
                           document.archivePath().filename().string(), folder, std::move(manifest));
        // The pictures are gathered in a batch of their own; the document is handed them only at
        // replacePictures, so an exception before that goes straight to the message below.
        FolderPictures pictures =
            ReadFolderPictures(document.tables(), document.archiveFile(), mapped.files, {});
        QStringList notes = Texts(mapped.leftAlone);
        notes << Texts(pictures.colourNotes);
        // Counted now because the batch is moved into the document below, and the summary still
        // needs the number afterwards.
        const size_t replaced = pictures.batch.replacements().size();
        // With nothing to replace, replacePictures is not called and no undo step is asked for;
        // the notes are still shown, as they may tell why files had no effect.
        if (replaced == 0) {
            window_.showMessage(
                Listed(QString("%1 changes no picture of %2 (%3 unchanged); nothing was written.")
                           .arg(PathText(folder))
                           .arg(ArchiveName(document))
                           .arg(pictures.unchanged),
                       notes));
            return;
        }
        // The whole batch goes in with one call and one label. For the folder /work/icons the
        // label ends in "icons"; for /work/icons/ filename() is empty, so the full path is used.
        document.replacePictures(std::move(pictures.batch),
                                 "Import all from " +
                                     PathText(folder.filename().empty() ? folder : folder.filename()));
        const QString summary = QString("Imported %1 pictures from %2 into %3 (%4 unchanged)")
                                    .arg(replaced)
                                    .arg(PathText(folder))
                                    .arg(ArchiveName(document))
                                    .arg(pictures.unchanged);
        window_.showStatus(summary);
        if (!notes.isEmpty())
            window_.showMessage(Listed(summary + ".\nLeft alone or matched by colour:", notes));
    } catch (const std::exception& error) {
        window_.showMessage(NothingWritten(error));
    }
}

void ExchangeCommands::exportSheet() {
    if (!window_.archiveIsOpen("nothing was written."))
        return;
    const EditorDocument& document = window_.document();
    // For an archive named units.dat this suggests units-sheet.png in the export folder.
    const std::filesystem::path suggested =
        window_.exportFolder() / (document.archivePath().stem().string() + "-sheet.png");
    const QString chosen =
        prompts_.askForFile(true, "Export sprite sheet", PathText(suggested), "PNG pictures (*.png)");
    if (chosen.isEmpty())
        return;
    std::filesystem::path sheet = chosen.toStdString();
    // The ending is added, not exchanged: a name such as icons.bmp, when it does not count as PNG,
    // becomes icons.bmp.png. The export and the summary both use the completed path.
    if (PictureFormatOf(sheet) != PictureFormat::Png)
        sheet += ".png"; // a sheet is a PNG whatever was typed
    SheetExportDialog dialog(&window_);
    if (prompts_.runDialog(dialog) != QDialog::Accepted)
        return;
    ExportSource source = SourceOf(document, dialog.zoom());
    try {
        // The result carries the atlas's path and the reasons for what was left out, so the report
        // is made from what ExportSheet returns.
        const SheetExport written = ExportSheet(source, sheet, dialog.options());
        QString summary =
            QString("Exported the sprite sheet %1 and %2").arg(PathText(sheet)).arg(PathText(written.atlas));
        if (!written.skipped.empty())
            summary += QString("; skipped %1").arg(written.skipped.size());
        window_.showStatus(summary);
        if (!written.skipped.empty())
            window_.showMessage(Listed(summary + ".\nLeft out:", Texts(written.skipped)));
    } catch (const std::exception& error) {
        window_.showMessage(NothingWritten(error));
    }
}

} // namespace dat
