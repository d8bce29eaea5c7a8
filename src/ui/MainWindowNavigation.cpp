// Choosing images by name, paging through the index, zooming, and drawing the two views.
#include "ui/MainWindow.h"

#include "archive/EntryLookup.h"
#include "host/NumberText.h"
#include "image/ImageDecoder.h"
#include "image/ZoomedRender.h"
#include "ui/IndexedView.h"
#include "ui/UnsavedChangesGuard.h"
#include "ui/ViewScroller.h"
#include "ui/widgets/PictureSurface.h"

#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

#include <algorithm>
#include <optional>

namespace dat {

namespace {

QString byteText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

int MainWindow::findImageEntry(const QString& typed) const {
    const Document& tables = document_.tables();
    const std::vector<int> found = ResolveEntryName(tables, typed.toLatin1().toStdString(), NameMatch::First);
    const int entry = found.empty() ? NoEntry : found.front();
    if (entry == NoEntry || !IsImageEntryName(tables.EntryNames[static_cast<size_t>(entry)]))
        return NoEntry; // only image entries are shown; anything else is ignored
    return entry;
}

void MainWindow::showPrimaryImage() {
    if (!document_.isOpen())
        return; // no archive: nothing to decode
    int entry = findImageEntry(controls_.primaryNameBox->text());
    if (entry == NoEntry)
        return;
    if (std::optional<std::string> refusal = showPrimaryEntry(entry))
        showMessage(QString::fromStdString(*refusal));
    else
        warnOfUncoveredPicture(entry);
}

void MainWindow::warnOfUncoveredPicture(int entry) {
    // Shown all the same (the view's limit bounds the work), but not taken for sound.
    if (std::optional<std::string> reason = document_.uncoveredReason(entry))
        showStatus(byteText(*reason) + "; it is shown as far as its rows go");
}

std::optional<std::string> MainWindow::showPrimaryEntry(int entry) {
    IndexInfo(entry);
    pagedEntry_[0] = entry + 1;
    try {
        document_.showEntry(EditorDocument::View::Primary, entry, zoom_);
    } catch (const std::exception& error) {
        return error.what();
    }
    return std::nullopt;
}

void MainWindow::showSecondaryImage() {
    controls_.secondaryView->removeBackgroundPicture(); // a bitmap from "Open Bitmap" goes first
    if (!document_.isOpen())
        return;
    int entry = findImageEntry(controls_.secondaryNameBox->text());
    if (entry == NoEntry)
        return;
    pagedEntry_[1] = entry + 1;
    try {
        document_.showEntry(EditorDocument::View::Secondary, entry, secondaryZoom_);
    } catch (const std::exception& error) {
        showError(error);
        return;
    }
    warnOfUncoveredPicture(entry);
}

void MainWindow::IndexInfo(int entry) {
    const Document& tables = document_.tables();
    if (entry < 0 || entry >= tables.EntryCount)
        return;
    const IndexRow& row = tables.IndexTable[static_cast<size_t>(entry)];
    // Each label sizes itself to its caption; the next one starts 2 pixels after it.
    controls_.indexValueLabels[0]->setText(byteText(tables.EntryNames[static_cast<size_t>(entry)]) + " : ");
    controls_.indexValueLabels[0]->adjustSize();
    controls_.indexValueLabels[1]->move(controls_.indexValueLabels[0]->x() +
                                            controls_.indexValueLabels[0]->width() + 2,
                                        controls_.indexValueLabels[1]->y());
    controls_.indexValueLabels[1]->setText(QString::fromStdString(NumberText(row.offset)) + " : ");
    controls_.indexValueLabels[1]->adjustSize();
    controls_.indexValueLabels[2]->move(controls_.indexValueLabels[1]->x() +
                                            controls_.indexValueLabels[1]->width() + 2,
                                        controls_.indexValueLabels[2]->y());
    controls_.indexValueLabels[2]->setText(QString::fromStdString(NumberText(row.length)));
    controls_.indexValueLabels[2]->adjustSize();
    for (int k = 0; k < 3; ++k)
        controls_.indexHeadingLabels[k]->move(controls_.indexValueLabels[k]->x(),
                                              controls_.indexHeadingLabels[k]->y());
}

void MainWindow::showHeaderBoxes(const std::array<std::string, 10>& texts, const QString& viewTitle) {
    controls_.headerViewLabel->setText("Header of " + viewTitle);
    controls_.headerViewLabel->adjustSize();
    for (size_t i = 0; i < texts.size(); ++i) {
        controls_.headerBoxes[i]->setText(byteText(texts[i]));
        controls_.headerBoxes[i]->setCursorPosition(0); // a text wider than its box shows its start
    }
}

void MainWindow::onPictureLoaded(EditorDocument::View view) {
    const Document& tables = document_.tables();
    const PixelGrid& pixels = document_.picture(view);
    const std::vector<uint8_t>& reached = document_.reached(view);
    const int zoom = zoom_;
    const Palette& colours = PaletteColours(tables, pixels.paletteNumber());
    if (view == EditorDocument::View::Primary) {
        showHeaderBoxes(document_.headerTexts(view), controls_.primaryViewLabel->text());
        // An indexed picture the painter draws at the zoom: a zoom step or a new palette
        // draws again without decoding.
        QImage cells = IndexedCells(pixels, colours);
        if (cells.isNull())
            controls_.primaryView->resizePicture(zoom * pixels.width(), zoom * pixels.height());
        else
            controls_.primaryView->showIndexed(std::move(cells), UnreachedCells(pixels, reached), zoom);
        scroller(EditorDocument::View::Primary).updateRange();
        // The grid shows the palette of the picture just shown.
        currentColour_.setPalette(static_cast<int16_t>(pixels.paletteNumber()));
        drawPaletteGrid();
        controls_.primaryView->update();
        return;
    }
    showHeaderBoxes(document_.headerTexts(view), controls_.secondaryViewLabel->text());
    drawSecondaryPicture(true);
}

void MainWindow::stepView(int step, int& position, QLineEdit* nameBox, void (MainWindow::*showImage)()) {
    const Document& tables = document_.tables();
    if (tables.IndexPos == 0)
        return; // no index yet
    int next = position + step;
    // A ring of positions 0..EntryCount (0 the index itself); a position left from a
    // larger archive wraps the same way.
    if (next < 0)
        next = tables.EntryCount;
    if (next > tables.EntryCount)
        next = 0;
    const std::string name(IndexPositionName(tables, next));
    // Landing on another entry keeps the secondary picture; only a new one replaces it.
    if (nameBox == controls_.secondaryNameBox && next != 0 && IsImageEntryName(name) &&
        !unsavedChanges_->mayGoOn("showing " + byteText(name)))
        return;
    position = next;
    nameBox->setText(byteText(name));
    if (next != 0 && IsImageEntryName(name)) {
        statusBar()->clearMessage();
        (this->*showImage)();
    } else {
        // The view keeps the picture it had: say what was landed on, so that the picture
        // is not taken for it.
        showStatus(describeEntry(next));
    }
}

void MainWindow::onLoadImageClick() {
    if (pictureForCommand(controls_.primaryNameBox->text(), NameMatch::First, "nothing was shown.") !=
        NoEntry)
        showPrimaryImage();
}
void MainWindow::onLoadSecondImageClick() {
    const int entry =
        pictureForCommand(controls_.secondaryNameBox->text(), NameMatch::First, "nothing was shown.");
    if (entry != NoEntry &&
        !unsavedChanges_->mayGoOn("showing " +
                                  byteText(document_.tables().EntryNames[static_cast<size_t>(entry)])))
        return;
    controls_.secondaryView->removeBackgroundPicture(); // whether or not the name leads anywhere
    if (entry != NoEntry)
        showSecondaryImage();
}
void MainWindow::onPrimaryPreviousClick() {
    stepView(-1, pagedEntry_[0], controls_.primaryNameBox, &MainWindow::showPrimaryImage);
}
void MainWindow::onPrimaryNextClick() {
    stepView(1, pagedEntry_[0], controls_.primaryNameBox, &MainWindow::showPrimaryImage);
}
void MainWindow::onSecondaryPreviousClick() {
    stepView(-1, pagedEntry_[1], controls_.secondaryNameBox, &MainWindow::showSecondaryImage);
}
void MainWindow::onSecondaryNextClick() {
    stepView(1, pagedEntry_[1], controls_.secondaryNameBox, &MainWindow::showSecondaryImage);
}

void MainWindow::onZoomInClick() {
    zoomTo(4);
}

void MainWindow::onActualSizeClick() {
    zoomTo(1);
}

} // namespace dat
