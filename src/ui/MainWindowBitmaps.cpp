// Bitmap exchange: previewing a bitmap, replacing an image with one, storing the primary
// view as bitmap files, and the collage window.
#include "ui/MainWindow.h"

#include "archive/EntryLookup.h"
#include "bitmap/BitmapImport.h"
#include "bitmap/BitmapWriter.h"
#include "bitmap/PictureFileBytes.h"
#include "bitmap/StoredBitmapName.h"
#include "exchange/ImageFiles.h"
#include "host/DatError.h"
#include "host/Folders.h"
#include "host/KeptFile.h"
#include "host/OutputFiles.h"
#include "image/ChunkCoverage.h"
#include "image/ImageDecoder.h"
#include "image/RowDecoder.h"
#include "image/ZoomedRender.h"
#include "ui/EditorSettings.h"
#include "ui/views/PictureCanvas.h"
#include "ui/widgets/CollageWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>

#include <optional>
#include <system_error>
#include <unordered_map>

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
            // At the view's zoom, or the largest step the view can hold; sized to the
            // zoomed bitmap, so that it scrolls.
            setViewZoom(EditorDocument::View::Secondary, secondaryZoom());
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
    std::string colourNote;
    try {
        // Matched to the palette of the current colour (of the last primary decode or pick);
        // the primary view shows the result.
        replaced = document_.replaceWithBitmap(entry, bitmapPath,
                                               PaletteColours(tables, currentColour_.palette()), &colourNote);
    } catch (const DatError& error) {
        showError(error); // an unreadable or wrongly sized picture; nothing was written
        return;
    }
    if (!replaced)
        return;
    showStatus("Replaced " + byteText(name) + " with " + fullPath(bitmapPath) + " in " + archiveFullPath() +
               (colourNote.empty() ? QString() : "; " + QString::fromStdString(colourNote)));
}

namespace {

QString EmptyPictureReason(const std::string& name, const PixelGrid& pixels) {
    return QString("%1: an empty picture (%2 x %3 pixels), no bitmap to store")
        .arg(byteText(name))
        .arg(pixels.width())
        .arg(pixels.height());
}

// One picture of "Save all as bitmaps" added to files: decoded and drawn as the primary
// view draws it at zoom, with the palette loading it would choose (palette is the one
// chosen last, and becomes this picture's), under the name "Store as Bitmap" gives it.
struct DrawnStore {
    enum class Outcome { Added, Skipped, Failed };
    Outcome outcome = Outcome::Added;
    QString reason;
};
DrawnStore AddDrawnPicture(OutputFileSet& files, RowBuffer& rows, const std::filesystem::path& folder,
                           const EditorDocument& document, int entry, const std::string& name, int zoom,
                           int16_t& palette) {
    const Document& tables = document.tables();
    const IndexRow& row = tables.IndexTable.at(static_cast<size_t>(entry));
    // The header is read once: it decides whether the chunk can stand for the picture
    // (passed over before it is decoded, so that what is stored follows the bytes of the
    // archive, not the sizes it claims), and the decode starts from it.
    const ImageHeaderAt chunk = ReadImageHeaderAt(document.archiveFile(), row.offset);
    if (std::optional<std::string> uncovered =
            UncoveredPictureReason(row, chunk, tables.EntryNames[static_cast<size_t>(entry)]))
        return {DrawnStore::Outcome::Skipped, byteText(*uncovered)};
    ShownImage shown;
    try {
        shown = DecodeForView(tables, document.archiveFile(), chunk, zoom, palette, &rows);
    } catch (const std::exception& error) {
        return {DrawnStore::Outcome::Skipped, QString::fromStdString(error.what())};
    }
    palette = shown.palette;
    const PixelGrid& pixels = shown.image.pixels;
    if (pixels.width() == 0 || pixels.height() == 0)
        return {DrawnStore::Outcome::Skipped, EmptyPictureReason(name, pixels)};
    const int width = pixels.width() * zoom;
    const std::vector<uint32_t> drawn =
        RenderZoomed(pixels, shown.image.reached, PaletteColours(tables, palette), zoom, ViewBackgroundArgb);
    const std::filesystem::path target = StoredBitmapPath(
        folder, name, [&](const std::filesystem::path& path) { return files.fileWillBeAt(path); });
    try {
        files.add(target, EncodeBitmap24File(width, pixels.height() * zoom, drawn.data(), width));
    } catch (const DatError& error) {
        return {DrawnStore::Outcome::Failed, QString::fromStdString(error.what())}; // it names the file
    }
    return {};
}

} // namespace

// Saves the primary view's picture, at the current zoom, as the bitmap of entry name in the
// format chosen: its indexes and palette, or the colours as drawn. The file written, or the
// reason it was not.
struct StoreResult {
    std::filesystem::path file;
    QString failure;
    bool emptyPicture = false; // 0 pixels wide or high: nothing to store, not a fault of the folder
};
static StoreResult StorePrimaryView(MainWindow& form, const std::string& name) {
    const PixelGrid& pixels = form.document().picture(EditorDocument::View::Primary);
    if (pixels.width() == 0 || pixels.height() == 0)
        return {{}, EmptyPictureReason(name, pixels), true};
    const StoredBitmapFormat format = form.settings().storedBitmapFormat();
    if (format != StoredBitmapFormat::TrueColourBmp) {
        const PictureFormat file =
            format == StoredBitmapFormat::IndexedPng ? PictureFormat::Png : PictureFormat::Bmp;
        try {
            const std::filesystem::path path =
                StoredBitmapPath(form.exportFolder(), name, {}, ExtensionOf(file));
            OutputFileSet files;
            files.keep(KeptFileOf(form.document().archiveFile()));
            files.add(path,
                      EncodeIndexedGrid(file, pixels,
                                        PaletteColours(form.document().tables(), pixels.paletteNumber()),
                                        form.zoom()));
            files.commit();
            return {path, {}};
        } catch (const DatError& error) {
            return {{}, QString::fromStdString(error.what())};
        }
    }
    const QImage picture = form.controls().primaryView->image().convertToFormat(QImage::Format_RGB32);
    try {
        const std::filesystem::path path = StoredBitmapPath(form.exportFolder(), name);
        const KeptFile archive = KeptFileOf(form.document().archiveFile());
        RefuseReplacingKeptFile(path, archive);
        WriteBitmap24(path, picture.width(), picture.height(),
                      reinterpret_cast<const uint32_t*>(picture.constBits()), picture.bytesPerLine() / 4,
                      archive);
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
    if (!archiveIsOpen("nothing was stored."))
        return;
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
    // Every file is drawn from the decoded picture as the primary view would draw it (the
    // palette carried from picture to picture as loading each in turn carries it), while
    // the views stay as they are; the files go into place together.
    OutputFileSet files;
    files.keep(KeptFileOf(document_.archiveFile())); // no bitmap may take the archive's place
    RowBuffer rows;                                  // one for every picture: see RowBuffer
    const std::filesystem::path folder = exportFolder();
    int16_t palette = document_.carriedPalette();
    // Each name stands for its first entry, as loading shows it; found once for all.
    std::unordered_map<std::string, int> firstOfName;
    for (int i = 0; i < tables.EntryCount; ++i)
        firstOfName.try_emplace(tables.EntryNames[static_cast<size_t>(i)], i);
    // The table is read afresh each turn: nothing here changes it, but a message box's
    // event loop could run other commands.
    for (int i = 0; i < tables.EntryCount; ++i) {
        const std::string name = tables.EntryNames[static_cast<size_t>(i)];
        if (!IsImageEntryName(name))
            continue;
        ++visited;
        const auto first = firstOfName.find(name);
        const int entry = first != firstOfName.end() ? first->second : findImageEntry(byteText(name));
        const DrawnStore result =
            AddDrawnPicture(files, rows, folder, document_, entry, name, zoom(), palette);
        if (result.outcome == DrawnStore::Outcome::Skipped) {
            skipped << result.reason; // uncovered, refused or empty: noted, the rest go on
        } else if (result.outcome == DrawnStore::Outcome::Failed) {
            stoppedBy = result.reason; // a folder that refuses one file refuses the rest
            break;
        } else {
            ++stored;
        }
        if (!skipped.isEmpty())
            showStatus(QString("Skipped %1 so far: %2").arg(skipped.size()).arg(skipped.back()));
        if (progress && sinceEvents.elapsed() >= ProgressIntervalMs) {
            progress->setValue(visited); // handles the events, the Cancel button's among them
            sinceEvents.restart();
            if (progress->wasCanceled())
                break; // what is written so far is kept
        }
    }
    progress.reset();
    if (stoppedBy.isEmpty()) {
        try {
            files.commit();
        } catch (const DatError& error) {
            stoppedBy = QString::fromStdString(error.what());
        }
    }
    if (!stoppedBy.isEmpty())
        stored = 0; // the set goes in whole or not at all

    QString summary = QString("Stored %1 of %2 pictures as bitmaps in %3")
                          .arg(stored)
                          .arg(imageCount)
                          .arg(fullPath(folder));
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
        collageWindow->keptFile = [this] { return KeptFileOf(document_.archiveFile()); };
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
