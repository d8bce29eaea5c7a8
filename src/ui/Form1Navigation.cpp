// Choosing images by name, paging through the index, zooming, and drawing the two views.
#include "ui/Form1.h"

#include "archive/EntryLookup.h"
#include "host/NumberText.h"
#include "host/qt/PictureSurface.h"
#include "image/ImageDecoder.h"
#include "image/ZoomedRender.h"
#include "ui/EditHistory.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace dat {

namespace {

QString byteText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

int Form1::findImageEntry(const QString& typed) const {
    std::string name = CompleteEntryName(typed.toLatin1().toStdString());
    int entry = FindFirstEntry(doc_, name);
    if (entry == 0 || !IsImageEntryName(doc_.EntryNames[entry]))
        return 0; // only image entries are shown; anything else is ignored
    return entry;
}

void Form1::ShowPrimaryImage() {
    if (!channels_[FileChannels::ArchiveChannel].isOpen())
        return; // no archive: nothing to decode
    int entry = findImageEntry(Text1->text());
    if (entry == 0)
        return;
    IndexInfo(entry);
    const IndexRow& row = doc_.IndexTable[entry];
    doc_.PrimaryEntry = entry;
    try {
        DecodePrimary(row.offset, row.length);
    } catch (const std::exception& error) {
        showError(error);
    }
}

void Form1::ShowSecondaryImage() {
    Picture2->removeBackgroundPicture(); // a bitmap from "Open Bitmap" goes first
    if (!channels_[FileChannels::ArchiveChannel].isOpen())
        return;
    int entry = findImageEntry(Text2->text());
    if (entry == 0)
        return;
    const IndexRow& row = doc_.IndexTable[entry];
    doc_.SecondaryEntry = entry;
    try {
        DecodeSecondary(row.offset, row.length);
    } catch (const std::exception& error) {
        showError(error);
    }
}

void Form1::IndexInfo(int entry) {
    if (entry < 1 || entry > doc_.EntryCount)
        return;
    const IndexRow& row = doc_.IndexTable[entry];
    // Each label sizes itself to its caption; the next one starts 2 pixels after it.
    Label12[0]->setText(byteText(doc_.EntryNames[entry]) + " : ");
    Label12[0]->adjustSize();
    Label12[1]->move(Label12[0]->x() + Label12[0]->width() + 2, Label12[1]->y());
    Label12[1]->setText(QString::fromStdString(NumberText(row.offset)) + " : ");
    Label12[1]->adjustSize();
    Label12[2]->move(Label12[1]->x() + Label12[1]->width() + 2, Label12[2]->y());
    Label12[2]->setText(QString::fromStdString(NumberText(row.length)));
    Label12[2]->adjustSize();
    for (int k = 0; k < 3; ++k)
        Label13[k]->move(Label12[k]->x(), Label13[k]->y());
}

void Form1::showHeaderBoxes(const std::array<std::string, 10>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
        HeaderBoxes[i]->setText(byteText(texts[i]));
        HeaderBoxes[i]->setCursorPosition(0); // a text wider than its box shows its start
    }
}

void Form1::DecodePrimary(int32_t offset, int32_t length) {
    ShownImage shown = dat::DecodePrimary(doc_, channels_[FileChannels::ArchiveChannel], offset, length);
    showHeaderBoxes(shown.headerTexts);
    const PixelGrid& pixels = doc_.PrimaryPixels;
    const int zoom = doc_.Zoom;
    // The picture is resized to the zoomed image and drawn in one pass into its own image.
    Picture1->resizePicture(zoom * pixels.width(), zoom * pixels.height());
    QImage& picture = Picture1->image();
    if (!picture.isNull()) {
        RenderZoomedInto(pixels, shown.image.reached, PaletteColours(doc_, doc_.PrimaryPalette), zoom,
                         ViewBackgroundArgb, reinterpret_cast<uint32_t*>(picture.bits()),
                         picture.bytesPerLine() / 4);
    }
    Picture1->update();
}

void Form1::DecodeSecondary(int32_t offset, int32_t length) {
    ShownImage shown = dat::DecodeSecondary(doc_, channels_[FileChannels::ArchiveChannel], offset, length);
    History->clear(); // the edits of the image shown before cannot be undone on this one
    showHeaderBoxes(shown.headerTexts);
    Picture2->clear();
    const PixelGrid& pixels = doc_.SecondaryPixels;
    const int zoom = doc_.Zoom;
    // Picture2 keeps its size: only the pixels whose squares fall within it are drawn.
    const QImage& picture = Picture2->image();
    int visibleWidth = std::min(pixels.width(), (picture.width() + zoom - 1) / zoom);
    int visibleHeight = std::min(pixels.height(), (picture.height() + zoom - 1) / zoom);
    if (visibleWidth <= 0 || visibleHeight <= 0)
        return;
    PixelGrid visible(visibleWidth, visibleHeight, pixels.paletteNumber());
    std::vector<uint8_t> reached(static_cast<size_t>(visibleWidth) * static_cast<size_t>(visibleHeight));
    for (int y = 1; y <= visibleHeight; ++y) {
        std::copy_n(pixels.row(y), visibleWidth, visible.row(y));
        if (!shown.image.reached.empty()) {
            std::copy_n(shown.image.reached.begin() +
                            static_cast<ptrdiff_t>(y - 1) * static_cast<ptrdiff_t>(pixels.width()),
                        visibleWidth, reached.begin() + static_cast<ptrdiff_t>(y - 1) * visibleWidth);
        }
    }
    if (shown.image.reached.empty())
        reached.clear();
    std::vector<uint32_t> drawn =
        RenderZoomed(visible, reached, PaletteColours(doc_, doc_.PrimaryPalette), zoom, ViewBackgroundArgb);
    Picture2->fillFrom(drawn.data(), zoom * visibleWidth, zoom * visibleHeight, zoom * visibleWidth);
}

void Form1::stepView(int step, int& entryNumber, QLineEdit* nameBox, void (Form1::*showImage)()) {
    if (doc_.IndexNames.empty())
        return; // no index yet
    int entry = entryNumber + step;
    // A ring 0..EntryCount; a number left from a larger archive wraps the same way.
    if (entry < 0)
        entry = doc_.EntryCount;
    if (entry > doc_.EntryCount)
        entry = 0;
    entryNumber = entry;
    nameBox->setText(byteText(doc_.IndexNames[entry]));
    if (IsImageEntryName(doc_.IndexNames[entry]))
        (this->*showImage)();
}

void Form1::onCommand1Click() {
    ShowPrimaryImage();
}
void Form1::onCommand10Click() {
    ShowSecondaryImage();
}
void Form1::onCommand3Click() {
    stepView(-1, doc_.PrimaryEntry, Text1, &Form1::ShowPrimaryImage);
}
void Form1::onCommand4Click() {
    stepView(1, doc_.PrimaryEntry, Text1, &Form1::ShowPrimaryImage);
}
void Form1::onCommand2Click() {
    stepView(-1, doc_.SecondaryEntry, Text2, &Form1::ShowSecondaryImage);
}
void Form1::onCommand9Click() {
    stepView(1, doc_.SecondaryEntry, Text2, &Form1::ShowSecondaryImage);
}

void Form1::onCommand7Click() {
    doc_.Zoom = 4;
    ShowPrimaryImage();
}

void Form1::onCommand8Click() {
    doc_.Zoom = 1;
    ShowPrimaryImage();
}

} // namespace dat
