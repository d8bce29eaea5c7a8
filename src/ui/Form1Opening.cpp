// "Open DAT file": choose an archive, open it on channel 1, load its index and
// palettes, and show its first image.
#include "ui/Form1.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "host/Folders.h"
#include "ui/ChooserState.h"
#include "ui/LoadSave.h"

#include <QLineEdit>
#include <QListWidget>

#include <system_error>

namespace dat {

namespace {

// Latin-1 keeps the archive's byte texts (0..255) one character per byte on screen.
QString byteText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

bool Form1::IsAcceptedArchiveName(std::string_view path) {
    for (std::string_view name : {"TILEART.DAT", "ART.DAT", "SPLASH.DAT", "FRAMES.DAT"}) {
        if (EndsWithIgnoringCase(path, name))
            return true;
    }
    return false;
}

void Form1::ShowChooser() {
    LoadSave dialog(this);
    if (chooserHook) {
        dialog.show();
        chooserHook(dialog);
        return;
    }
    dialog.exec();
}

void Form1::onOpenDatFileClick() {
    channels_[FileChannels::ArchiveChannel].close();
    std::error_code ignored;
    std::filesystem::current_path(ProgramFolder(), ignored);
    FileFilterExt = ".dat";
    ShowChooser();
    OpenArchive(ChosenPath);
}

bool Form1::OpenArchive(const std::string& path, bool reportRefusal) {
    FileChannel& archive = channels_[FileChannels::ArchiveChannel];
    archive.close();
    doc_.ArchivePath = path;
    if (path.empty())
        return false;
    if (!IsAcceptedArchiveName(path)) {
        if (reportRefusal)
            showMessage(QString::fromStdString(path) +
                        ": not an archive name (TILEART.DAT, ART.DAT, SPLASH.DAT or FRAMES.DAT)");
        return false;
    }
    if (!FileExists(path)) {
        // Opening would create an empty file; a name that leads nowhere gets a message and
        // leaves nothing behind.
        showMessage(QString::fromStdString(std::filesystem::path(path).filename().string()) +
                    ": the archive does not exist");
        return false;
    }
    try {
        archive.open(path);
        // Read into fresh tables, so that a refused archive leaves the earlier ones whole.
        Document loaded;
        LoadIndex(loaded, archive);
        LoadPalettes(loaded, archive);
        doc_.PaletteNames = std::move(loaded.PaletteNames);
        doc_.PaletteRGB = std::move(loaded.PaletteRGB);
        AdoptIndexTables(doc_, std::move(loaded));
    } catch (const std::exception& error) {
        archive.close();
        showError(error);
        return false;
    }
    fillEntryLists();
    std::string warning = DamageWarning(doc_, std::filesystem::path(path).filename().string());
    if (!warning.empty())
        showMessage(QString::fromStdString(warning));

    for (int i = 1; i <= doc_.EntryCount; ++i) {
        if (IsImageEntryName(doc_.EntryNames[i])) {
            Text1->setText(byteText(doc_.EntryNames[i]));
            ShowPrimaryImage();
            break;
        }
    }
    return true;
}

void Form1::fillEntryLists() {
    List2->clear();
    for (int i = 1; i <= doc_.EntryCount; ++i)
        List2->addItem(byteText(doc_.EntryNames[i]));
    List1->clear();
    for (int p = 0; p < doc_.PaletteCount; ++p)
        List1->addItem(byteText(doc_.PaletteNames[p]));
}

} // namespace dat
