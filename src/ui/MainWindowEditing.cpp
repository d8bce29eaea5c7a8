// Editing of the secondary view (its tools, its redraw, undo), the palette list that
// makes an image use another palette, and the entry list.
#include "ui/MainWindow.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/PaletteAssignment.h"
#include "host/DatError.h"
#include "host/NumberText.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/ZoomedRender.h"
#include "ui/NamedActions.h"
#include "ui/tools/ToolManager.h"
#include "ui/views/PictureCanvas.h"
#include "ui/views/PictureView.h"

#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QUndoStack>

#include <algorithm>
#include <array>
#include <optional>

namespace dat {

void MainWindow::connectTools() {
    const MainWindowControls& c = controls_;
    const ToolContext context{document_, currentColour_, EditorDocument::View::Secondary,
                              [this](uint8_t colour) {
                                  controls_.penColourBox->setText(QString::fromStdString(NumberText(colour)));
                              },
                              [this](const std::vector<GridCell>& cells, uint8_t colour) {
                                  std::vector<QPoint> points;
                                  points.reserve(cells.size());
                                  for (const GridCell cell : cells)
                                      points.emplace_back(cell.x, cell.y);
                                  controls_.secondaryViewport->showPreview(std::move(points), colour);
                              }};
    tools_ = std::make_unique<ToolManager>(context, this);
    tools_->bindButton(c.penPointButton, tools_->penAction());
    tools_->bindButton(c.replaceColourButton, tools_->replaceColourAction());
    tools_->bindButton(c.fillButton, tools_->fillAction());
    buildToolMenu();
}

void MainWindow::buildToolMenu() {
    QMenu* menu = controls_.editMenu;
    menu->addSeparator();
    const struct {
        QAction* action;
        const char* objectName;
        Qt::Key key;
    } toolItems[] = {{tools_->lineAction(), "lineToolAction", Qt::Key_L},
                     {tools_->rectangleAction(), "rectangleToolAction", Qt::Key_R},
                     {tools_->eraserAction(), "eraserToolAction", Qt::Key_E}};
    // The tools themselves are listed in the Tools menu; the pen's letter is given there.
    for (const auto& item : toolItems) {
        item.action->setObjectName(item.objectName);
        item.action->setShortcut(QKeySequence(item.key));
    }
    for (QAction* action : tools_->actions())
        connect(action, &QAction::toggled, this, &MainWindow::showBrushOutline);
    QMenu* sizes = menu->addMenu("Brush size");
    sizes->setObjectName("brushSizeMenu");
    auto* sizeGroup = new QActionGroup(sizes);
    for (int size = MinBrushSize; size <= MaxBrushSize; ++size) {
        QAction* action = sizes->addAction(QString::number(size));
        action->setObjectName(QStringLiteral("brushSize%1Action").arg(size));
        action->setCheckable(true);
        action->setChecked(size == tools_->options().brushSize);
        sizeGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, size] {
            tools_->options().brushSize = size;
            showBrushOutline();
        });
    }
    QAction* round = AddNamedAction(menu, "Round brush", "roundBrushAction");
    round->setCheckable(true);
    connect(round, &QAction::toggled, this, [this](bool on) {
        tools_->options().brushShape = on ? BrushShape::Round : BrushShape::Square;
        showBrushOutline();
    });
    QAction* filled = AddNamedAction(menu, "Filled rectangle", "filledRectangleAction");
    filled->setCheckable(true);
    connect(filled, &QAction::toggled, this, [this](bool on) { tools_->options().filledRectangle = on; });
    // The colour the eraser paints and a moved, cut or deleted selection leaves behind.
    QAction* background =
        AddNamedAction(menu, "Background colour: 0 (take the current one)", "backgroundColourAction");
    connect(background, &QAction::triggered, this, [this, background] {
        const std::optional<uint8_t> index = currentColour_.index();
        if (!index) {
            showStatus("No colour is picked: pick one first; the background colour stays " +
                       QString::number(tools_->options().background));
            return;
        }
        tools_->options().background = *index;
        background->setText(QString("Background colour: %1 (take the current one)").arg(*index));
        showStatus(QString("The background colour is now %1").arg(*index));
    });
}

void MainWindow::showBrushOutline() {
    const bool brushed = tools_->penAction()->isChecked() || tools_->lineAction()->isChecked() ||
                         tools_->rectangleAction()->isChecked() || tools_->eraserAction()->isChecked();
    const ToolOptions& options = tools_->options();
    controls_.secondaryViewport->showBrush(brushed ? std::optional<int>(options.brushSize) : std::nullopt,
                                           options.brushShape == BrushShape::Round);
}

void MainWindow::onSecondaryCellPressed(const CellEvent& event) {
    tools_->press(event);
}

void MainWindow::onSecondaryCellMoved(const CellEvent& event) {
    tools_->move(event);
}

void MainWindow::onSecondaryCellReleased(const CellEvent& event) {
    // The step stays open: a movement after the release with the button held again is
    // still part of it until the next press.
    tools_->release(event);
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
    const Document& tables = document_.tables();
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
    const int16_t newPalette = SelectPalette(tables, field, document_.carriedPalette());
    const bool secondaryChanged = showsChangedChunk(View::Secondary);
    if (secondaryChanged)
        document_.setSecondaryPaletteNumber(newPalette); // the view takes its colours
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
            showHeaderBoxes(document_.header(View::Primary), controls_.primaryViewLabel->text());
            recoloured = true;
        } else {
            showPrimaryImage(); // which says why it cannot
        }
    }
    // The grid shows the primary picture's palette; with none, the one just given.
    const PixelGrid& primary = document_.picture(View::Primary);
    if (primary.decoded())
        currentColour_.setPalette(static_cast<int16_t>(primary.paletteNumber()));
    else if (secondaryChanged)
        currentColour_.setPalette(newPalette);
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
