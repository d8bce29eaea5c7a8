// Writing the secondary view's image into the archive, and mirroring images in place.
#include "ui/MainWindow.h"

#include "archive/EntryLookup.h"
#include "host/DatError.h"
#include "image/FlipImage.h"
#include "image/SaveImage.h"
#include "ui/views/PictureCanvas.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace dat {

namespace {

QString byteText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

void MainWindow::onSaveImageClick() {
    if (controls_.secondaryView->hasBackgroundPicture()) {
        // What the user sees is the file, not the picture the document would write.
        showMessage(controls_.secondaryViewLabel->text() + " shows the file " +
                    QString::fromStdString(bitmapPath.filename().string()) + ", not a picture of " +
                    QString::fromStdString(document_.archivePath().filename().string()) +
                    "; nothing was written. \"Replace Image with bmp\" puts the file into the archive.");
        return;
    }
    const int entry =
        pictureForCommand(controls_.secondaryNameBox->text(), NameMatch::Last, "nothing was written.");
    if (entry == NoEntry)
        return;
    const std::string name = document_.tables().EntryNames[static_cast<size_t>(entry)];
    try {
        document_.saveSecondaryPicture(entry); // the primary view shows the archive afresh
    } catch (const DatError& error) {
        showError(error); // the archive is as it was
        return;
    }
    showStatus("Saved " + byteText(name) + " into " + archiveFullPath());
}

void MainWindow::saveShownSecondaryPicture() {
    // The pixels go back where they came from, not into a name typed since; the box keeps
    // what was typed for the action that follows.
    QLineEdit* nameBox = controls_.secondaryNameBox;
    const QString typed = nameBox->text();
    const int entry = document_.shownEntry(EditorDocument::View::Secondary);
    const Document& tables = document_.tables();
    if (entry >= 0 && entry < tables.EntryCount)
        nameBox->setText(byteText(tables.EntryNames[static_cast<size_t>(entry)]));
    onSaveImageClick();
    nameBox->setText(typed);
}

void MainWindow::onFlipImageClick() {
    const int entry =
        pictureForCommand(controls_.primaryNameBox->text(), NameMatch::First, "nothing was mirrored.");
    if (entry == NoEntry) {
        showPrimaryImage();
        return;
    }
    const std::string name = document_.tables().EntryNames[static_cast<size_t>(entry)];
    int mirrored = 0;
    try {
        // Every entry of the name: two sharing one chunk mirror it twice.
        mirrored = document_.mirrorEntries(ResolveEntryName(document_.tables(), name, NameMatch::Every));
    } catch (const DatError& error) {
        showError(error);
        showPrimaryImage();
        return;
    }
    if (mirrored == 0) {
        showMessage("\"" + byteText(name) + "\" in " + archiveFullPath() +
                    " does not lead to a picture chunk; nothing was mirrored.");
    } else {
        showStatus("Mirrored " + byteText(name) +
                   (mirrored > 1 ? QString(" (%1 entries)").arg(mirrored) : QString()) + " in " +
                   archiveFullPath());
    }
}

void MainWindow::onArchiveWritten() {
    showPrimaryImage();
}

void MainWindow::onOtherNamesKeptOldFile(const QString& notice) {
    // Said once the command that wrote has shown its own status line, after it.
    QTimer::singleShot(0, this, [this, notice] {
        const QString shown = statusText();
        showStatus(shown.isEmpty() ? notice : shown + "; " + notice);
    });
}

} // namespace dat
