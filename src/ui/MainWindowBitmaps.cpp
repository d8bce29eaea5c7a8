// Bitmap exchange: previewing a bitmap, replacing an image with one, storing the primary
// view as bitmap files, and the collage window.
#include "ui/MainWindow.h"

#include "archive/EntryLookup.h"
#include "bitmap/BitmapImport.h"
#include "bitmap/BitmapWriter.h"
#include "bitmap/PictureFileBytes.h"
#include "bitmap/StoredBitmapName.h"
#include "ui/widgets/CollageWindow.h"
#include "host/DatError.h"
#include "host/Folders.h"
#include "ui/widgets/PictureSurface.h"
#include "image/ZoomedRender.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>

#include <optional>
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

namespace {

// A bitmap is read only from an ordinary file: a pipe or a device could keep the editor
// waiting for ever. The reason, or nothing when the file may be read.
std::optional<QString> UnreadableBitmapReason(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        return QString::fromStdString(path.string()) + ": the bitmap does not exist";
    if (!std::filesystem::is_regular_file(status))
        return QString::fromStdString(path.string()) + ": not an ordinary file";
    return std::nullopt;
}

QString fullPath(const std::filesystem::path& path) {
    std::error_code ignored;
    const std::filesystem::path full = std::filesystem::absolute(path, ignored);
    return QString::fromStdString((full.empty() ? path : full).string());
}

} // namespace

void MainWindow::onOpenBitmapFileClick() {
    // The picture files modders pass between editors; any other kind may be typed.
    const std::optional<std::filesystem::path> chosen = showChooser(".bmp;.png;.gif");
    if (!chosen)
        return; // Cancel keeps the bitmap chosen before
    openBitmap(*chosen);
}

void MainWindow::openBitmap(const std::filesystem::path& chosen) {
    const std::string path = chosen.string();
    if (path.empty())
        return;
    if (std::optional<QString> reason = UnreadableBitmapReason(path)) {
        showMessage(*reason + "; nothing was opened.");
        return;
    }
    bitmapPath = path;
    // Any picture file that "Replace Image with bmp" takes is previewed, read through the
    // core, which opens only ordinary files and reads no more than the picture holds; a
    // file Qt cannot decode shows nothing.
    try {
        const std::string bytes = ReadPictureFileBytes(bitmapPath);
        QImage picture;
        if (picture.loadFromData(
                QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())))) {
            controls_.secondaryView->setBackgroundPicture(picture);
            drawSecondaryPicture(false); // sized to the bitmap, so that it scrolls
        }
    } catch (const DatError& error) {
        showError(error);
    }
}

void MainWindow::onReplaceWithBitmapClick() {
    const int entry =
        pictureForCommand(controls_.primaryNameBox->text(), NameMatch::Last, "nothing was written.");
    if (entry == NoEntry)
        return;
    if (!bitmapPath.empty()) {
        if (std::optional<QString> reason = UnreadableBitmapReason(bitmapPath)) {
            showMessage(*reason + "; nothing was written.");
            return;
        }
    }
    const Document& tables = document_.tables();
    const std::string name = tables.EntryNames[static_cast<size_t>(entry)];
    bool replaced = false;
    try {
        // Matched to the palette of the last decode or pick; the primary view shows the result.
        replaced =
            document_.replaceWithBitmap(entry, bitmapPath, PaletteColours(tables, document_.shownPalette()));
    } catch (const DatError& error) {
        showError(error); // an unreadable or wrongly sized picture; nothing was written
        return;
    }
    if (!replaced)
        return;
    showStatus("Replaced " + byteText(name) + " with " + fullPath(bitmapPath) + " in " + archiveFullPath());
}

// Saves the primary view's picture, as drawn at the current zoom, as the bitmap of entry
// name. The file written, or the reason it was not.
struct StoreResult {
    std::filesystem::path file;
    QString failure;
    bool emptyPicture = false; // 0 pixels wide or high: nothing to store, not a fault of the folder
};
static StoreResult StorePrimaryView(MainWindow& form, const std::string& name) {
    const PixelGrid& pixels = form.document().picture(EditorDocument::View::Primary);
    if (pixels.width() == 0 || pixels.height() == 0) {
        return {{},
                QString("%1: an empty picture (%2 x %3 pixels), no bitmap to store")
                    .arg(byteText(name))
                    .arg(pixels.width())
                    .arg(pixels.height()),
                true};
    }
    const QImage picture = form.controls().primaryView->image().convertToFormat(QImage::Format_RGB32);
    try {
        const std::filesystem::path path = StoredBitmapPath(form.exportFolder(), name);
        WriteBitmap24(path, picture.width(), picture.height(),
                      reinterpret_cast<const uint32_t*>(picture.constBits()), picture.bytesPerLine() / 4);
        return {path, {}};
    } catch (const DatError& error) {
        return {{}, QString::fromStdString(error.what())};
    }
}

void MainWindow::onStoreAsBitmapClick() {
    const int entry =
        pictureForCommand(controls_.primaryNameBox->text(), NameMatch::First, "nothing was stored.");
    if (entry == NoEntry)
        return;
    // The file holds the picture its name says: one typed but not yet shown is shown first.
    if (entry != document_.shownEntry(EditorDocument::View::Primary)) {
        if (std::optional<std::string> refusal = showPrimaryEntry(entry)) {
            showMessage(QString::fromStdString(*refusal) + "; nothing was stored.");
            return;
        }
    }
    const std::string name = document_.tables().EntryNames[static_cast<size_t>(entry)];
    const StoreResult stored = StorePrimaryView(*this, name);
    if (!stored.failure.isEmpty()) {
        showMessage(stored.failure + "; nothing was stored.");
        return;
    }
    showStatus("Stored " + byteText(name) + " as " + fullPath(stored.file));
}

void MainWindow::onSaveAllAsBitmapsClick() {
    if (!document_.isOpen()) {
        showMessage("No archive is open: open one with \"Open DAT file\" first; nothing was stored.");
        return;
    }
    const Document& tables = document_.tables();
    int imageCount = 0;
    for (int i = 0; i < tables.EntryCount; ++i)
        if (IsImageEntryName(tables.EntryNames[static_cast<size_t>(i)]))
            ++imageCount;
    if (imageCount == 0) {
        showMessage(QString::fromStdString(tables.ArchivePath.filename().string()) +
                    " holds no pictures; nothing was stored.");
        return;
    }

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
    int visited = 0;
    QStringList skipped; // pictures passed over, each with its reason
    QString stoppedBy;   // a write the folder refused ends the run
    // The table is read afresh each turn: nothing here changes it, but a message box's
    // event loop could run other commands.
    for (int i = 0; i < tables.EntryCount; ++i) {
        const std::string name = tables.EntryNames[static_cast<size_t>(i)];
        if (!IsImageEntryName(name))
            continue;
        ++visited;
        controls_.primaryNameBox->setText(byteText(name));
        const int entry =
            findImageEntry(controls_.primaryNameBox->text()); // the first of the name, as loading shows
        // A picture whose chunk cannot stand for it is passed over before it is decoded, so
        // that what is stored follows the bytes of the archive, not the sizes it claims.
        if (std::optional<std::string> uncovered = document_.uncoveredReason(entry)) {
            skipped << byteText(*uncovered);
        } else if (std::optional<std::string> refusal = showPrimaryEntry(entry)) {
            // A picture the view refused leaves the one before it there: no file for it.
            skipped << QString::fromStdString(*refusal);
        } else {
            const StoreResult result = StorePrimaryView(*this, name);
            if (result.emptyPicture) {
                skipped << result.failure; // an empty picture: noted, the rest go on
            } else if (!result.failure.isEmpty()) {
                stoppedBy = result.failure; // a folder that refuses one file refuses the rest
                break;
            } else {
                ++stored;
            }
        }
        if (!skipped.isEmpty())
            showStatus(QString("Skipped %1 so far: %2").arg(skipped.size()).arg(skipped.back()));
        if (progress && sinceEvents.elapsed() >= ProgressIntervalMs) {
            progress->setValue(visited); // handles the events, the Cancel button's among them
            sinceEvents.restart();
            if (progress->wasCanceled())
                break;
        }
    }
    progress.reset();

    const QString folder = fullPath(exportFolder());
    QString summary =
        QString("Stored %1 of %2 pictures as bitmaps in %3").arg(stored).arg(imageCount).arg(folder);
    if (!skipped.isEmpty())
        summary += QString("; skipped %1").arg(skipped.size());
    showStatus(summary);
    if (stoppedBy.isEmpty() && skipped.isEmpty())
        return;
    // One report at the end, however many were passed over.
    constexpr qsizetype ListedAtMost = 20;
    QStringList lines{summary + "."};
    if (!stoppedBy.isEmpty())
        lines << "Stopped: " + stoppedBy;
    if (!skipped.isEmpty()) {
        lines << "Skipped, no file written:";
        lines << skipped.mid(0, ListedAtMost);
        if (skipped.size() > ListedAtMost)
            lines << QString("... and %1 more").arg(skipped.size() - ListedAtMost);
    }
    showMessage(lines.join('\n'));
}

void MainWindow::onAppendToCollageClick() {
    if (!collageWindow) {
        // Modeless, and gone when closed: the next append makes a fresh, empty one.
        collageWindow = new CollageWindow(this);
        collageWindow->setAttribute(Qt::WA_DeleteOnClose);
        collageWindow->messageSink = [this](const QString& text) { showMessage(text); };
        collageWindow->statusSink = [this](const QString& text) { showStatus(text); };
        collageWindow->outputFolder = [this] { return exportFolder(); };
    }
    const QImage& picture = controls_.primaryView->image();
    if (collageWindow->appendTile(picture, collageTiles))
        collageCursor += 1;
    else
        showMessage(QString("The picture of %1 x %2 pixels does not fit anywhere on the collage canvas "
                            "(%3 x %4); it was not appended")
                        .arg(picture.width())
                        .arg(picture.height())
                        .arg(CollageWidth)
                        .arg(CollageHeight));
    collageWindow->show();
}

} // namespace dat
