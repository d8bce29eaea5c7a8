// Editing of the secondary view (pen, colour replacement, freehand drag, undo), the
// palette list that makes an image use another palette, and the entry list.
#include "ui/MainWindow.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/PaletteAssignment.h"
#include "host/DatError.h"
#include "host/NumberText.h"
#include "image/FloodFill.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/ZoomedRender.h"
#include "ui/views/PictureCanvas.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPoint>
#include <QUndoStack>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace dat {

namespace {

struct Cell {
    int x;
    int y;
};

// Where a press or a drag step edits and with which colour: nothing when no image is in
// the view, the cell lies beyond it, or the current colour is not a palette index.
struct Edit {
    Cell cell;
    uint8_t colour;
};
std::optional<Edit> EditAtCell(const PixelGrid& pixels, QPoint at, std::optional<uint8_t> colour) {
    if (!pixels.decoded() || !pixels.contains(at.x(), at.y()) || !colour)
        return std::nullopt;
    return Edit{{at.x(), at.y()}, *colour};
}

// Calls visit(x, y) for every cell of the line from one cell to another, both ends
// included, stepping one cell at a time along the longer axis (Bresenham).
template <typename Visit> void ForEachCellOnLine(QPoint from, QPoint to, Visit visit) {
    // Pointer positions far outside the view still give a bounded walk.
    auto bound = [](int value) { return std::clamp(value, -(1 << 16), 1 << 16); };
    int x = bound(from.x());
    int y = bound(from.y());
    const int endX = bound(to.x());
    const int endY = bound(to.y());
    const int dx = std::abs(endX - x);
    const int dy = -std::abs(endY - y);
    const int stepX = x < endX ? 1 : -1;
    const int stepY = y < endY ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        visit(x, y);
        if (x == endX && y == endY)
            return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

} // namespace

void MainWindow::onPenPointClick() {
    penMode_ = true;
    replaceMode_ = false;
    fillMode_ = false;
}

void MainWindow::onReplaceColourClick() {
    replaceMode_ = true;
    penMode_ = false;
    fillMode_ = false;
}

void MainWindow::onFillClick() {
    fillMode_ = true;
    penMode_ = false;
    replaceMode_ = false;
}

void MainWindow::onSecondaryCellPressed(const CellEvent& event) {
    document_.beginStroke(); // every press ends the step before it, one beyond the image too
    const PixelGrid& pixels = document_.picture(EditorDocument::View::Secondary);
    const Cell pressed{event.cell.x(), event.cell.y()};
    // The eyedropper: the right button, or the left one with Alt, takes the colour under
    // the pointer as the current one and edits nothing.
    if (event.only(Qt::RightButton) || (event.only(Qt::LeftButton) && event.altHeld())) {
        dragFrom_.reset();
        if (!pixels.decoded() || !pixels.contains(pressed.x, pressed.y))
            return;
        const uint8_t picked = pixels.at(pressed.x, pressed.y);
        controls_.colourNumberBox->setText(QString::fromStdString(NumberText(picked)));
        // The number is a colour of the secondary picture's palette, as the pen paints it
        // there: the swatch, the values and the grid all show that palette.
        document_.setShownPalette(static_cast<int16_t>(pixels.paletteNumber()));
        drawPaletteGrid();
        return;
    }
    dragFrom_ = QPoint(pressed.x, pressed.y); // a drag that follows starts its line here
    const std::optional<Edit> target = EditAtCell(pixels, event.cell, currentColour_);
    if (!target)
        return;
    const Cell cell = target->cell;
    const uint8_t colour = target->colour;

    const uint8_t old = pixels.at(cell.x, cell.y);
    controls_.penColourBox->setText(QString::fromStdString(NumberText(old)));
    if (penMode_) {
        document_.paintCells({{static_cast<uint16_t>(cell.x), static_cast<uint16_t>(cell.y), old, colour}},
                             "Pen point");
    } else if (replaceMode_) {
        std::vector<EditorDocument::CellChange> changes;
        for (int i = 1; i <= pixels.width(); ++i)
            for (int j = 1; j <= pixels.height(); ++j)
                if (pixels.at(i, j) == old)
                    changes.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(j), old, colour});
        document_.paintCells(changes, "Replace Color");
        document_.endStroke(); // a replacement is one step: a drag after it starts its own
    } else if (fillMode_) {
        std::vector<EditorDocument::CellChange> changes;
        for (const GridCell& filled : FloodFillArea(pixels, cell.x, cell.y))
            changes.push_back(
                {static_cast<uint16_t>(filled.x), static_cast<uint16_t>(filled.y), old, colour});
        dragFrom_.reset(); // a fill is one step: a drag after it paints nothing
        document_.paintCells(changes, "Fill");
        document_.endStroke();
    }
}

void MainWindow::onSecondaryCellMoved(const CellEvent& event) {
    // Exactly the left button (with Alt it is the eyedropper's); not while filling.
    if (!event.only(Qt::LeftButton) || event.altHeld() || fillMode_) {
        dragFrom_.reset();
        return;
    }
    const PixelGrid& pixels = document_.picture(EditorDocument::View::Secondary);
    if (!pixels.decoded() || !currentColour_)
        return;
    const uint8_t colour = *currentColour_;
    const Cell to{event.cell.x(), event.cell.y()};
    const QPoint from = dragFrom_.value_or(QPoint(to.x, to.y));
    dragFrom_ = QPoint(to.x, to.y);
    // Every pixel on the straight line from the last position, so that a quick drag leaves
    // no gaps; those beyond the image are passed over.
    std::vector<EditorDocument::CellChange> changes;
    ForEachCellOnLine(from, QPoint(to.x, to.y), [&](int cellX, int cellY) {
        if (!pixels.contains(cellX, cellY))
            return;
        const uint8_t old = pixels.at(cellX, cellY);
        if (cellX == to.x && cellY == to.y)
            controls_.penColourBox->setText(QString::fromStdString(NumberText(old)));
        changes.push_back({static_cast<uint16_t>(cellX), static_cast<uint16_t>(cellY), old, colour});
    });
    // A line may cross a cell twice only at its ends: the values read before are still true.
    document_.paintCells(changes, "Pen point");
}

void MainWindow::onSecondaryCellReleased(const CellEvent&) {
    dragFrom_.reset();
    // The step stays open: a movement after the release with the button held again is
    // still part of it until the next press.
}

void MainWindow::undo() {
    // The status line said what the step did: it says now that it was taken back, or that
    // nothing was (the step no longer applied, or its write was refused with a message).
    const bool offered = document_.undoStack().canUndo();
    if (const std::optional<QString> step = document_.undo())
        showStatus("Undid: " + *step);
    else if (offered)
        showStatus("Nothing was undone");
}

void MainWindow::redo() {
    const bool offered = document_.undoStack().canRedo();
    if (const std::optional<QString> step = document_.redo())
        showStatus("Redid: " + *step);
    else if (offered)
        showStatus("Nothing was redone");
}

void MainWindow::onChangePaletteClick() {
    controls_.paletteList->show();
    controls_.paletteList->raise();
}

void MainWindow::onPaletteListClick(int row) {
    const Document& tables = document_.tables();
    if (row < 0 || row >= tables.PaletteCount || static_cast<size_t>(row) >= tables.PaletteNames.size())
        return;
    controls_.paletteList->hide();
    const int entry =
        pictureForCommand(controls_.primaryNameBox->text(), NameMatch::First, "the palette was not changed.");
    if (entry == NoEntry)
        return;
    try {
        document_.setImagePalette(entry, row);
    } catch (const DatError& error) {
        showError(error);
        return;
    }
    const std::string& name = tables.EntryNames[static_cast<size_t>(entry)];
    const std::string& palette = tables.PaletteNames[static_cast<size_t>(row)];
    showStatus(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())) +
               " now uses the palette " +
               QString::fromLatin1(palette.data(), static_cast<qsizetype>(palette.size())) +
               ", written into " + archiveFullPath());
}

void MainWindow::onPaletteChanged(int entry) {
    // Every view of the picture shows its new colours at once, through its colour table:
    // a palette field leaves the pixels as they are. The secondary view keeps its edits.
    using View = EditorDocument::View;
    Document& tables = document_.tables();
    if (entry < 0 || static_cast<size_t>(entry) >= tables.IndexTable.size())
        return;
    const int32_t offset = tables.IndexTable[static_cast<size_t>(entry)].offset;
    std::string field;
    try {
        field = ReadImageHeader(document_.archiveFile(), offset).palette;
    } catch (const DatError&) {
        return;
    }
    const auto showsChangedChunk = [&](View view) {
        const int shown = document_.shownEntry(view);
        return shown != NoEntry && static_cast<size_t>(shown) < tables.IndexTable.size() &&
               tables.IndexTable[static_cast<size_t>(shown)].offset == offset &&
               document_.picture(view).decoded();
    };
    const int16_t newPalette = SelectPalette(tables, field, document_.shownPalette());
    if (showsChangedChunk(View::Secondary)) {
        document_.setSecondaryPaletteNumber(newPalette); // the view takes its colours
        if (controls_.secondaryView->hasIndexedPicture())
            document_.setShownPalette(newPalette);
    }
    const QString keptStatus = statusText();
    // The primary view shows the entry its name box names: when that is another one than it
    // shows (typed since), that one is shown as before.
    const int named = findImageEntry(controls_.primaryNameBox->text());
    bool recoloured = false;
    if (named == NoEntry || named != document_.shownEntry(View::Primary) ||
        !controls_.primaryView->hasIndexedPicture()) {
        showPrimaryImage();
    } else if (showsChangedChunk(View::Primary)) {
        std::optional<int16_t> palette;
        try {
            palette = document_.readPaletteFieldAgain(View::Primary);
        } catch (const DatError&) {
        }
        if (palette) {
            IndexInfo(named);
            setPagedEntry(View::Primary, named + 1);
            showHeaderBoxes(document_.headerTexts(View::Primary), controls_.primaryViewLabel->text());
            recoloured = true;
        } else {
            showPrimaryImage(); // which says why it cannot
        }
    } else {
        // Another picture, its palette as it was: the grid shows its palette.
        document_.setShownPalette(static_cast<int16_t>(document_.picture(View::Primary).paletteNumber()));
    }
    if (paletteGridShown_ || recoloured)
        drawPaletteGrid();
    showStatus(keptStatus);
}

void MainWindow::onEntryListClick(int row) {
    const Document& tables = document_.tables();
    if (row < 0 || static_cast<size_t>(row) >= tables.EntryNames.size() || row >= tables.EntryCount)
        return;
    const std::string& name = tables.EntryNames[static_cast<size_t>(row)];
    controls_.primaryNameBox->setText(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    controls_.entryList->hide();
    if (IsImageEntryName(name))
        showPrimaryImage();
    else
        showStatus(describeEntry(row + 1));
}

} // namespace dat
