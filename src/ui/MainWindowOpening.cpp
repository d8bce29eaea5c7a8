// "Open DAT file": choose an archive, open it, and show its first image.
#include "ui/MainWindow.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "host/Folders.h"
#include "ui/EditorPrompts.h"
#include "ui/EditorSettings.h"
#include "ui/FileChooser.h"
#include "ui/UnsavedChangesGuard.h"
#include "ui/views/PictureCanvas.h"
#include "ui/views/PictureView.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <optional>
#include <system_error>

namespace dat {

namespace {

// Latin-1 keeps the archive's byte texts (0..255) one character per byte on screen.
QString byteText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

std::optional<std::filesystem::path> MainWindow::showChooser(const std::string& extension) {
    // Where the user works: beside the open archive, else where the chooser was last, else
    // the working folder.
    std::filesystem::path startFolder = document_.archivePath().parent_path();
    if (startFolder.empty() || !document_.isOpen())
        startFolder = settings_->chooserFolder().toStdString();
    if (startFolder.empty())
        startFolder = QDir::currentPath().toStdString();
    FileChooser dialog(extension, startFolder, this);
    const QSize size = settings_->chooserSize();
    if (size.isValid())
        dialog.resize(size);
    prompts_.runChooser(dialog);
    settings_->setChooserSize(dialog.size());
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    settings_->setChooserFolder(QString::fromStdString(dialog.chosenPath().parent_path().string()));
    return dialog.chosenPath();
}

void MainWindow::onOpenDatFileClick() {
    // Cancel changes nothing: the archive that is open stays open.
    if (const std::optional<std::filesystem::path> chosen = showChooser(".dat"))
        openArchive(chosen->string());
}

bool MainWindow::openArchive(const std::string& path) {
    if (path.empty())
        return false;
    const QString shownName = QString::fromStdString(std::filesystem::path(path).filename().string());
    const std::filesystem::path& openNow = document_.archivePath();
    const QString kept = openNow.empty()
                             ? QString()
                             : QString::fromStdString("; " + openNow.filename().string() + " stays open");
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        // Opening would create an empty file; a name that leads nowhere gets a message and
        // leaves nothing behind.
        showMessage(shownName + ": the archive does not exist" + kept);
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        // A folder has no bytes, and reading a pipe or a device could wait for ever.
        showMessage(shownName + ": not an ordinary file" + kept);
        return false;
    }
    if (!unsavedChanges_->mayGoOn("opening " + shownName))
        return false;
    const int secondaryEntry = document_.shownEntry(EditorDocument::View::Secondary);
    const std::string secondaryName = secondaryEntry >= 0 && secondaryEntry < document_.tables().EntryCount
                                          ? document_.tables().EntryNames[static_cast<size_t>(secondaryEntry)]
                                          : std::string();
    const bool secondaryShows = !secondaryName.empty() || controls_.secondaryView->hasBackgroundPicture();
    std::string warning;
    try {
        warning = document_.open(path);
    } catch (const std::exception& failure) {
        showMessage(QString::fromStdString(failure.what()) + kept);
        return false;
    }
    fillEntryLists();
    if (!warning.empty())
        showMessage(QString::fromStdString(warning));

    // The document let the pictures of the archive before go (their unsaved pixels were
    // asked about above): the views show this archive's, or nothing.
    if (secondaryShows)
        showSecondaryOfOpenedArchive(secondaryName);
    const Document& tables = document_.tables();
    for (int i = 0; i < tables.EntryCount; ++i) {
        if (IsImageEntryName(tables.EntryNames[static_cast<size_t>(i)])) {
            controls_.primaryNameBox->setText(byteText(tables.EntryNames[static_cast<size_t>(i)]));
            showPrimaryImage();
            return true;
        }
    }
    controls_.primaryViewport->redraw(); // an empty view
    onPictureLoaded(EditorDocument::View::Primary);
    return true;
}

void MainWindow::showSecondaryOfOpenedArchive(const std::string& name) {
    controls_.secondaryView->removeBackgroundPicture();
    controls_.secondaryViewport->redraw(); // empty, whether or not a picture follows
    const Document& tables = document_.tables();
    if (!name.empty() && IsImageEntryName(name) &&
        !ResolveEntryName(tables, name, NameMatch::First).empty()) {
        controls_.secondaryNameBox->setText(byteText(name));
        showSecondaryImage();
        return;
    }
    controls_.secondaryNameBox->clear();
    const QString archive = QString::fromStdString(document_.archivePath().filename().string());
    showStatus(controls_.secondaryViewLabel->text() + " is empty" +
               (name.empty() ? QString() : ": " + archive + " has no " + byteText(name)));
}

void MainWindow::fillEntryLists() {
    const Document& tables = document_.tables();
    controls_.entryList->clear();
    for (int i = 0; i < tables.EntryCount; ++i)
        controls_.entryList->addItem(byteText(tables.EntryNames[static_cast<size_t>(i)]));
    controls_.paletteList->clear();
    for (int p = 0; p < tables.PaletteCount; ++p)
        controls_.paletteList->addItem(byteText(tables.PaletteNames[p]));
}

} // namespace dat
