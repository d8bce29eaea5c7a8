// Choosing images by name, paging through the index, zooming, and drawing the two views.
#include "ui/MainWindow.h"

#include "archive/EntryLookup.h"
#include "host/NumberText.h"
#include "image/ImageDecoder.h"
#include "image/ZoomedRender.h"
#include "ui/HeaderRowTexts.h"
#include "ui/IndexedView.h"
#include "ui/UnsavedChangesGuard.h"
#include "ui/views/PictureCanvas.h"
#include "ui/views/PictureView.h"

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
    const int entry = findImageEntry(controls_.primaryNameBox->text());
    if (entry != NoEntry)
        showPrimaryPicture(entry);
}

void MainWindow::showPrimaryPicture(int entry) {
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
    controls_.primaryViewport->setPagedEntry(entry + 1);
    try {
        document_.showEntry(EditorDocument::View::Primary, entry, zoom());
    } catch (const std::exception& error) {
        return error.what();
    }
    return std::nullopt;
}

void MainWindow::showSecondaryImage() {
    controls_.secondaryView->removeBackgroundPicture(); // a bitmap from "Open Bitmap" goes first
    if (!document_.isOpen())
        return;
    const int entry = findImageEntry(controls_.secondaryNameBox->text());
    if (entry != NoEntry)
        showSecondaryEntry(entry);
}

void MainWindow::showSecondaryEntry(int entry) {
    controls_.secondaryView->removeBackgroundPicture();
    controls_.secondaryViewport->setPagedEntry(entry + 1);
    try {
        document_.showEntry(EditorDocument::View::Secondary, entry, secondaryZoom());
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

void MainWindow::showHeaderBoxes(const std::optional<ImageHeader>& header, const QString& viewTitle) {
    controls_.headerViewLabel->setText("Header of " + viewTitle);
    controls_.headerViewLabel->adjustSize();
    const std::array<QString, 10> texts = HeaderRowTexts(header);
    for (size_t i = 0; i < texts.size(); ++i) {
        controls_.headerBoxes[i]->setText(texts[i]);
        controls_.headerBoxes[i]->setCursorPosition(0); // a text wider than its box shows its start
    }
}

void MainWindow::onPictureLoaded(EditorDocument::View view) {
    // The view draws the picture itself; the window shows its header and palette.
    if (view == EditorDocument::View::Primary) {
        showHeaderBoxes(document_.header(view), controls_.primaryViewLabel->text());
        // The grid shows the palette of the picture just shown.
        currentColour_.setPalette(static_cast<int16_t>(document_.picture(view).paletteNumber()));
        drawPaletteGrid();
        return;
    }
    showHeaderBoxes(document_.header(view), controls_.secondaryViewLabel->text());
}

void MainWindow::stepView(EditorDocument::View view, int step, QLineEdit* nameBox,
                          void (MainWindow::*showPicture)(int)) {
    const Document& tables = document_.tables();
    if (tables.IndexPos == 0)
        return; // no index yet
    PictureView& paged = pictureView(view);
    int next = paged.pagedEntry() + step;
    // A ring of positions 0..EntryCount (0 the index itself); a position left from a
    // larger archive wraps the same way.
    if (next < 0)
        next = tables.EntryCount;
    if (next > tables.EntryCount)
        next = 0;
    const std::string name(IndexPositionName(tables, next));
    // Landing on another entry keeps the secondary picture; only a new one replaces it.
    if (view == EditorDocument::View::Secondary && next != 0 && IsImageEntryName(name) &&
        !unsavedChanges_->mayGoOn("showing " + byteText(name)))
        return;
    paged.setPagedEntry(next);
    nameBox->setText(byteText(name));
    if (next != 0 && IsImageEntryName(name)) {
        statusBar()->clearMessage();
        // A name that several entries bear shows the first of them, as typing it does, and
        // the ring goes on from there.
        const std::vector<int> bearers = ResolveEntryName(tables, name, NameMatch::First);
        (this->*showPicture)(bearers.empty() ? next - 1 : bearers.front());
    } else {
        // The view keeps the picture it had: say what was landed on, so that the picture
        // is not taken for it.
        showStatus(describeEntry(next));
    }
}

int MainWindow::pagedEntry(EditorDocument::View view) const {
    return pictureView(view).pagedEntry();
}

void MainWindow::setPagedEntry(EditorDocument::View view, int entry) {
    pictureView(view).setPagedEntry(entry);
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
    stepView(EditorDocument::View::Primary, -1, controls_.primaryNameBox, &MainWindow::showPrimaryPicture);
}
void MainWindow::onPrimaryNextClick() {
    stepView(EditorDocument::View::Primary, 1, controls_.primaryNameBox, &MainWindow::showPrimaryPicture);
}
void MainWindow::onSecondaryPreviousClick() {
    stepView(EditorDocument::View::Secondary, -1, controls_.secondaryNameBox,
             &MainWindow::showSecondaryEntry);
}
void MainWindow::onSecondaryNextClick() {
    stepView(EditorDocument::View::Secondary, 1, controls_.secondaryNameBox, &MainWindow::showSecondaryEntry);
}

void MainWindow::onZoomInClick() {
    zoomTo(4);
}

void MainWindow::onActualSizeClick() {
    zoomTo(1);
}

} // namespace dat
