// The primary picture's palette as a palette file, out and in, and one colour of it
// changed from the palette grid. Each change is one undo step.
#include "ui/MainWindow.h"
#include "ui/NamedActions.h"

#include "archive/EntryLookup.h"
#include "bitmap/PaletteFiles.h"
#include "host/DatError.h"
#include "host/Folders.h"
#include "host/KeptFile.h"
#include "host/OutputFiles.h"
#include "image/ZoomedRender.h"
#include "ui/EditorPrompts.h"
#include "ui/IndexedView.h"
#include "ui/views/PictureCanvas.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include <cmath>

namespace dat {

namespace {

// Carries a palette between the open archive and a palette file, and lets a single colour be
// edited. The two menu commands and the grid's double click settle on a palette through one shared
// rule, then ask the user for a file or a colour. Import and the colour edit both hand their
// colours to the document's setPaletteColours. None of these handlers redraws anything: the grid
// and the picked colour are brought up to date from the document's paletteColoursChanged signal,
// which buildPaletteActions has to connect first.
constexpr int GridCell = 9; // pixels a side of a palette grid cell, 16 cells a row, as it is drawn
// Also the number of rows, so the cells cover 144 x 144 pixels and number 0..255.
constexpr int GridColumns = 16;
const QString PaletteFileFilter = QStringLiteral("Palette files (*.gpl *.pal *.act)");

QString byteText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::filesystem::path pathOf(const QString& text) {
    return std::filesystem::path(text.toStdString());
}

} // namespace

// Needs the menu, its exit action and the palette grid to exist already. Both inserts go before
// the exit action, which leaves the order export, import, separator, exit.
void MainWindow::buildPaletteActions() {
    MainWindowControls& c = controls_;
    c.exportPaletteAction = NewNamedAction(c.fileMenu, "Export palette...", "exportPaletteAction");
    c.importPaletteAction = NewNamedAction(c.fileMenu, "Import palette...", "importPaletteAction");
    c.fileMenu->insertActions(c.exitAction, {c.exportPaletteAction, c.importPaletteAction});
    c.fileMenu->insertSeparator(c.exitAction);
    connect(c.exportPaletteAction, &QAction::triggered, this, &MainWindow::onExportPaletteClick);
    connect(c.importPaletteAction, &QAction::triggered, this, &MainWindow::onImportPaletteClick);
    connect(c.paletteGrid, &PictureSurface::mouseDoubleClicked, this, &MainWindow::onPaletteGridDoubleClick);
    connect(&document_, &EditorDocument::paletteColoursChanged, this, &MainWindow::onPaletteColoursChanged);
}

namespace {

// The palette the primary view draws its picture with, else the current colour's; -1 when
// there is none to change.
int PrimaryPalette(const EditorDocument& document, const CurrentColour& colour) {
    // A decoded picture's own palette wins even when the current colour was picked from another
    // one. The range check covers both sources: with 3 palettes, 0..2 pass, while 3 or a negative
    // number gives -1.
    const PixelGrid& pixels = document.picture(EditorDocument::View::Primary);
    const int palette = pixels.decoded() ? pixels.paletteNumber() : colour.palette();
    return palette >= 0 && palette < document.tables().PaletteCount ? palette : -1;
}

} // namespace

// Has told the user why whenever it returns -1, so the callers just return.
int MainWindow::paletteForFileCommand() {
    if (!archiveIsOpen("nothing was written."))
        return -1;
    const int palette = PrimaryPalette(document_, currentColour_);
    if (palette < 0)
        showMessage(QString::fromStdString(document_.archivePath().filename().string()) +
                    " holds no palette; nothing was written.");
    return palette;
}

void MainWindow::onExportPaletteClick() {
    const int palette = paletteForFileCommand();
    if (palette < 0)
        return;
    const std::string& name = document_.tables().PaletteNames[static_cast<size_t>(palette)];
    const QString suggested =
        QString::fromStdString((exportFolder() / (PrintableName(name) + ".gpl")).string());
    const QString chosen = prompts_.askForFile(true, "Export palette", suggested, PaletteFileFilter);
    if (chosen.isEmpty())
        return;
    // The chosen name's ending selects the format, and the dialog's filter does not force one of
    // the three, so a name without a known ending stops here before any file is touched.
    const std::optional<PaletteFileFormat> format = PaletteFileFormatOf(pathOf(chosen));
    if (!format) {
        showMessage(QString::fromStdString(pathOf(chosen).filename().string()) +
                    ": a palette file ends in .gpl, .pal or .act; nothing was written.");
        return;
    }
    try {
        const KeptFile archive = KeptFileOf(document_.archiveFile());
        // Comes before the write, so a refusal leaves the chosen file as it was. A DatError from
        // any step in this block is shown and skips the success message.
        RefuseReplacingKeptFile(pathOf(chosen), archive);
        WriteFileAtomically(
            pathOf(chosen),
            WritePaletteFile(*format, PaletteColours(document_.tables(), palette), PrintableName(name)),
            archive);
    } catch (const DatError& error) {
        showError(error);
        return;
    }
    showStatus("Exported the palette " + byteText(name) + " as " + chosen);
}

void MainWindow::onImportPaletteClick() {
    const int palette = paletteForFileCommand();
    if (palette < 0)
        return;
    const QString chosen = prompts_.askForFile(
        false, "Import palette", QString::fromStdString(exportFolder().string()), PaletteFileFilter);
    if (chosen.isEmpty())
        return;
    const std::filesystem::path path = pathOf(chosen);
    const std::optional<PaletteFileFormat> format = PaletteFileFormatOf(path);
    if (!format) {
        showMessage(QString::fromStdString(path.filename().string()) +
                    ": a palette file ends in .gpl, .pal or .act; nothing was written.");
        return;
    }
    // A copy, so the undo text and the status line do not depend on the tables while the palette
    // is being changed.
    const std::string name = document_.tables().PaletteNames[static_cast<size_t>(palette)];
    try {
        // The whole file is read and parsed before the document is called, so a file that fails to
        // parse changes no colour.
        const std::vector<Rgb> colours =
            ParsePaletteFile(*format, ReadPaletteFileBytes(path), path.filename().string());
        document_.setPaletteColours(palette, colours, "Import palette into " + byteText(name));
    } catch (const DatError& error) {
        showError(error);
        return;
    }
    showStatus("Imported " + chosen + " into the palette " + byteText(name) + " of " + archiveFullPath());
}

void MainWindow::onPaletteGridDoubleClick(int buttons, double x, double y) {
    // Negative positions are turned away here because only the upper bounds are checked once the
    // cell is known.
    if ((buttons & 1) == 0 || x < 0 || y < 0 || !document_.isOpen())
        return;
    const int column = static_cast<int>(std::floor(x / GridCell));
    const int row = static_cast<int>(std::floor(y / GridCell));
    if (column >= GridColumns || row >= GridColumns)
        return; // outside the 16 x 16 cells
    const int palette = PrimaryPalette(document_, currentColour_);
    // PrimaryPalette can fall back to the current colour's palette; requiring a decoded picture
    // means a double click edits only the palette that picture is drawn with.
    if (palette < 0 || !document_.picture(EditorDocument::View::Primary).decoded())
        return; // the grid shows no palette yet
    // Cells count along the rows: a double click at x 20, y 10 is column 2, row 1, so colour 2 +
    // 16 * 1 = 18.
    editPaletteColour(palette, column + GridColumns * row);
}

// Checks its numbers itself, since they index the palette tables directly; out of range does
// nothing.
void MainWindow::editPaletteColour(int palette, int colourNumber) {
    if (!document_.isOpen() || palette < 0 || palette >= document_.tables().PaletteCount ||
        colourNumber < 0 || colourNumber > 255)
        return;
    const auto colourIndex = static_cast<size_t>(colourNumber);
    const Palette& colours = PaletteColours(document_.tables(), palette);
    const QColor initial(colours[colourIndex][0], colours[colourIndex][1], colours[colourIndex][2]);
    const QColor chosen = prompts_.askForColour(initial, "Palette colour");
    if (!chosen.isValid())
        return; // cancelled
    // The colours up to the one changed: the ones before it are written as they are.
    std::vector<Rgb> written(colours.begin(), colours.begin() + static_cast<ptrdiff_t>(colourIndex) + 1);
    // The last element is the edited colour: for colour 18 the list holds 19 entries, 0..18, and
    // only entry 18 differs. Colours after it are not passed on.
    written.back() = {static_cast<uint8_t>(chosen.red()), static_cast<uint8_t>(chosen.green()),
                      static_cast<uint8_t>(chosen.blue())};
    const std::string name = document_.tables().PaletteNames[static_cast<size_t>(palette)];
    try {
        document_.setPaletteColours(palette, written,
                                    QString("Palette colour %1 of %2").arg(colourIndex).arg(byteText(name)));
    } catch (const DatError& error) {
        showError(error);
        return;
    }
    showStatus(QString("Colour %1 of the palette %2 is now %3 %4 %5, written into %6")
                   .arg(colourIndex)
                   .arg(byteText(name))
                   .arg(chosen.red())
                   .arg(chosen.green())
                   .arg(chosen.blue())
                   .arg(archiveFullPath()));
}

void MainWindow::onPaletteColoursChanged(int palette) {
    // Only colours changed, no pixel: the views take them by themselves; the grid and the
    // picked colour follow.
    const int shown = PrimaryPalette(document_, currentColour_);
    // Set before drawing, because drawPaletteGrid takes its colours from the current colour's
    // palette. The changed palette stands in when the primary view yields none.
    currentColour_.setPalette(static_cast<int16_t>(shown >= 0 ? shown : palette));
    drawPaletteGrid();
    if (const std::optional<uint8_t> index = currentColour_.index())
        showPickedColour(*index);
}

} // namespace dat
