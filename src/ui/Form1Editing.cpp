// Editing of the secondary view (pen, colour replacement, freehand drag, undo), the
// palette list that makes an image use another palette, and the entry list.
#include "ui/Form1.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/PaletteAssignment.h"
#include "host/DatError.h"
#include "host/NumberText.h"
#include "host/qt/PictureSurface.h"
#include "image/ZoomedRender.h"
#include "ui/EditHistory.h"

#include <QLineEdit>
#include <QListWidget>

#include <array>
#include <cmath>
#include <optional>

namespace dat {

namespace {

// The current colour: the number Text3 starts with, its fraction dropped; none when
// it lies outside the palette's 0..255.
std::optional<uint8_t> CurrentColour(const QLineEdit& text3) {
    const double value = std::trunc(ReadNumber(text3.text().toStdString()));
    if (!(value >= 0 && value <= 255))
        return std::nullopt;
    return static_cast<uint8_t>(value);
}

// The image pixel (1-based) under a pointer at (x, y) of the view, at zoom.
struct Cell {
    int x;
    int y;
};
Cell MapPointer(double x, double y, int zoom) {
    zoom = zoom > 0 ? zoom : 1;
    return {static_cast<int>(std::floor(x / zoom)) + 1, static_cast<int>(std::floor(y / zoom)) + 1};
}

// Where a press or a drag step edits and with which colour: nothing when no image is in
// the view, the pointer lies beyond it, or the current colour is not a palette index.
struct Edit {
    Cell cell;
    uint8_t colour;
};
std::optional<Edit> EditUnderPointer(const PixelGrid& pixels, double x, double y, int zoom, const QLineEdit& text3) {
    if (!pixels.decoded())
        return std::nullopt;
    const Cell cell = MapPointer(x, y, zoom);
    const std::optional<uint8_t> colour = CurrentColour(text3);
    if (!pixels.contains(cell.x, cell.y) || !colour)
        return std::nullopt;
    return Edit{cell, *colour};
}

// Sets the zoom x zoom square of pixel (x, y) on the surface, cut off at its edges.
void PaintSquare(PictureSurface& surface, Cell cell, int zoom, uint32_t argb) {
    QImage& image = surface.image();
    const int left = zoom * (cell.x - 1);
    const int top = zoom * (cell.y - 1);
    for (int row = std::max(0, top); row < std::min(image.height(), top + zoom); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = std::max(0, left); column < std::min(image.width(), left + zoom); ++column)
            line[column] = argb;
    }
    surface.update();
}

} // namespace

void Form1::onCommand11Click() {
    PenMode = true;
    ReplaceMode = false;
}

void Form1::onCommand12Click() {
    ReplaceMode = true;
    PenMode = false;
}

void Form1::onPicture2Press(int, double x, double y) {
    History->endStep(); // every press ends the step before it, one beyond the image too
    PixelGrid& pixels = doc_.SecondaryPixels;
    const std::optional<Edit> target = EditUnderPointer(pixels, x, y, doc_.Zoom, *Text3);
    if (!target)
        return;
    const Cell cell = target->cell;
    const uint8_t colour = target->colour;
    History->beginStep(); // the press and the drag that may follow are one step

    const uint8_t old = pixels.at(cell.x, cell.y);
    Text4->setText(QString::fromStdString(NumberText(old)));
    if (PenMode) {
        History->record(cell.x, cell.y, old, colour);
        pixels.set(cell.x, cell.y, colour);
        // The pen draws with the palette of the last decode or pick; a redraw uses the
        // image's own.
        const Palette& colours = PaletteColours(doc_, doc_.PrimaryPalette);
        PaintSquare(*Picture2, cell, doc_.Zoom, ArgbColour(colours[colour]));
    } else if (ReplaceMode) {
        for (int i = 1; i <= pixels.width(); ++i)
            for (int j = 1; j <= pixels.height(); ++j)
                if (pixels.at(i, j) == old) {
                    History->record(i, j, old, colour);
                    pixels.set(i, j, colour);
                }
        RedrawSecondary();
    }
}

void Form1::onPicture2Move(int buttons, double x, double y) {
    if (buttons != 1) // exactly the left button
        return;
    PixelGrid& pixels = doc_.SecondaryPixels;
    const std::optional<Edit> target = EditUnderPointer(pixels, x, y, doc_.Zoom, *Text3);
    if (!target)
        return;
    const Cell cell = target->cell;
    const uint8_t colour = target->colour;
    const uint8_t old = pixels.at(cell.x, cell.y);
    Text4->setText(QString::fromStdString(NumberText(old)));
    History->record(cell.x, cell.y, old, colour);
    pixels.set(cell.x, cell.y, colour);
    RedrawSecondary();
}

void Form1::RedrawSecondary() {
    const PixelGrid& pixels = doc_.SecondaryPixels;
    if (!pixels.decoded())
        return;
    doc_.PrimaryPalette = static_cast<int16_t>(pixels.paletteNumber());
    const Palette& palette = PaletteColours(doc_, doc_.PrimaryPalette);
    std::array<QRgb, 256> colours;
    for (size_t c = 0; c < colours.size(); ++c)
        colours[c] = ArgbColour(palette[c]);

    // The squares go into the surface as it is (not cleared, not resized): whatever of
    // the zoomed image lies beyond its picture is cut off.
    const int zoom = doc_.Zoom > 0 ? doc_.Zoom : 1;
    QImage& image = Picture2->image();
    const int64_t drawnWidth = std::min<int64_t>(image.width(), int64_t{zoom} * pixels.width());
    const int64_t drawnHeight = std::min<int64_t>(image.height(), int64_t{zoom} * pixels.height());
    for (int row = 0; row < drawnHeight; ++row) {
        const uint8_t* cells = pixels.row(row / zoom + 1);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < drawnWidth; ++column)
            line[column] = colours[cells[column / zoom]];
    }
    Picture2->update();
}

void Form1::undo() {
    if (History->undo(doc_.SecondaryPixels))
        RedrawSecondary();
}

void Form1::redo() {
    if (History->redo(doc_.SecondaryPixels))
        RedrawSecondary();
}

void Form1::onCommand14Click() {
    List1->show();
    List1->raise();
}

void Form1::onList1Click(int row) {
    if (row < 0 || row >= doc_.PaletteCount || static_cast<size_t>(row) >= doc_.PaletteNames.size())
        return;
    List1->hide();
    FileChannel& archive = channels_[FileChannels::ArchiveChannel];
    try {
        if (!archive.isOpen())
            throw DatError("No archive is open: the palette of the image was not changed.");
        const int entry = FindFirstEntry(doc_, CompleteEntryName(Text1->text().toLatin1().toStdString()));
        if (entry == 0 || !IsImageEntryName(doc_.EntryNames[static_cast<size_t>(entry)]))
            return; // a name that matches no image changes nothing
        SetImagePalette(doc_, archive, entry, row);
    } catch (const DatError& error) {
        showError(error);
    }
}

void Form1::onList2Click(int row) {
    if (row < 0 || static_cast<size_t>(row) + 1 >= doc_.EntryNames.size() || row + 1 > doc_.EntryCount)
        return;
    const std::string& name = doc_.EntryNames[static_cast<size_t>(row) + 1];
    Text1->setText(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    List2->hide();
    ShowPrimaryImage();
}

} // namespace dat
