// Bitmap exchange: previewing a bitmap, replacing an image with one, storing the primary
// view as bitmap files, and the collage window.
#include "ui/Form1.h"

#include "archive/EntryLookup.h"
#include "bitmap/BitmapImport.h"
#include "bitmap/BitmapWriter.h"
#include "bitmap/StoredBitmapName.h"
#include "bitmap/qt/Form2.h"
#include "host/DatError.h"
#include "host/Folders.h"
#include "host/qt/PictureSurface.h"
#include "ui/ChooserState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>

#include <system_error>

namespace dat {

namespace {

// "Save all as bitmaps" shows its progress only for archives with this many images;
// fewer are done before anyone would look.
constexpr int ProgressImageCount = 40;
constexpr int ProgressDelayMs = 500;
constexpr int ProgressIntervalMs = 100; // events are handled at most this often

QString byteText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

void Form1::onOpenBitmapFileClick() {
    std::error_code ignored;
    std::filesystem::current_path(ProgramFolder(), ignored);
    FileFilterExt = ".bmp";
    ShowChooser();
    BitmapPath = ChosenPath;
    const std::string path = ChosenPath;
    if (path.empty())
        return;
    // Only these two spellings are previewed; the path is kept whatever its ending.
    const std::string ending = path.size() >= 3 ? path.substr(path.size() - 3) : path;
    if (ending != "bmp" && ending != "BMP")
        return;
    Picture2->loadBackgroundPicture(BitmapPath); // a file Qt cannot read shows nothing
}

void Form1::onCommand5Click() {
    bool replaced = false;
    try {
        replaced = ReplaceWithBitmap(doc_, channels_[FileChannels::ArchiveChannel], BitmapPath,
                                     Text1->text().toLatin1().toStdString());
    } catch (const DatError& error) {
        showError(error); // the bit-depth refusal among them, its three lines as they stand
        return;
    }
    if (replaced)
        ShowPrimaryImage();
}

// Saves the primary view's picture, as drawn at the current zoom, under the name in
// Text1. False (after a message) when the file could not be written.
static bool StorePrimaryView(Form1& form) {
    const QImage picture = form.Picture1->image().convertToFormat(QImage::Format_RGB32);
    try {
        const std::filesystem::path path =
            StoredBitmapPath(ProgramFolder(), form.Text1->text().toLatin1().toStdString());
        WriteBitmap24(path, picture.width(), picture.height(),
                      reinterpret_cast<const uint32_t*>(picture.constBits()), picture.bytesPerLine() / 4);
    } catch (const DatError& error) {
        form.showError(error);
        return false;
    }
    return true;
}

void Form1::onCommand15Click() {
    StorePrimaryView(*this);
}

void Form1::onCommand17Click() {
    int imageCount = 0;
    for (int i = 1; i <= doc_.EntryCount; ++i)
        if (IsImageEntryName(doc_.EntryNames[static_cast<size_t>(i)]))
            ++imageCount;
    if (imageCount == 0)
        return;

    std::unique_ptr<QProgressDialog> progress;
    if (imageCount >= ProgressImageCount) {
        progress = std::make_unique<QProgressDialog>("Saving the images as bitmaps...", "Cancel", 0,
                                                     imageCount, this);
        progress->setObjectName("SaveAllProgress");
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(ProgressDelayMs);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
    }
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    int stored = 0;
    // The table is read afresh each turn: nothing here changes it, but a message box's
    // event loop could run other commands.
    for (int i = 1; i <= doc_.EntryCount; ++i) {
        const std::string name = doc_.EntryNames[static_cast<size_t>(i)];
        if (!IsImageEntryName(name))
            continue;
        Text1->setText(byteText(name));
        ShowPrimaryImage();
        if (!StorePrimaryView(*this))
            break; // a folder that refuses one file refuses the rest
        ++stored;
        if (progress && sinceEvents.elapsed() >= ProgressIntervalMs) {
            progress->setValue(stored); // handles the events, the Cancel button's among them
            sinceEvents.restart();
            if (progress->wasCanceled())
                break;
        }
    }
}

void Form1::onCommand16Click() {
    if (!CollageWindow) {
        // Modeless, and gone when closed: the next append makes a fresh, empty one.
        CollageWindow = new Form2(this);
        CollageWindow->setAttribute(Qt::WA_DeleteOnClose);
        CollageWindow->messageSink = [this](const QString& text) { showMessage(text); };
    }
    CollageWindow->appendTile(Picture1->image(), CollageKntr);
    CollageKntr += 1;
    CollageWindow->show();
}

} // namespace dat
