/*
 * Runs the commands of the Palette menu and the colour cycle of the View menu. A command that
 * changes a palette first settles which one it works on, asks for details where it needs them, and
 * hands the document a finished description of the change with a name for the step. Reordering and
 * merging go through remap(), new palettes through addPalette(), and the gradient sets colours
 * directly; an exception from these calls is shown and ends the command. Dialogs that take two
 * indexes start from the range chosen in the palette, else from the current colour.
 */
#include "ui/palette/PaletteWork.h"

#include "bitmap/PaletteFiles.h"
#include "host/DatError.h"
#include "host/NumberText.h"
#include "image/NewPalette.h"
#include "image/PaletteGradient.h"
#include "image/PaletteUsage.h"
#include "image/ZoomedRender.h"
#include "ui/EditorPrompts.h"
#include "ui/MainWindow.h"
#include "ui/NamedActions.h"
#include "ui/commands/StepText.h"
#include "ui/palette/ColourCycleDialog.h"
#include "ui/palette/ColourUsageDialog.h"
#include "ui/palette/GradientDialog.h"
#include "ui/palette/ReorderDialog.h"
#include "ui/views/PictureView.h"

#include <QLineEdit>
#include <QMenuBar>

#include <algorithm>
#include <vector>

namespace dat {

namespace {

using View = EditorDocument::View;

// The text quotes the caption of a check box, so the two have to be changed together.
const QString LeaveRemedy =
    QStringLiteral("check \"Leave pictures that cannot be remapped exactly as they are\" to leave them");

// There is no default label, so a compiler that checks switches over enums can point out a new
// key; the return at the end serves Lightness.
QString SortKeyText(PaletteSortKey key) {
    switch (key) {
    case PaletteSortKey::Hue:
        return "hue";
    case PaletteSortKey::Use:
        return "use";
    case PaletteSortKey::Lightness:
        break;
    }
    return "lightness";
}

} // namespace

// The menus are built at once, so the window needs its menu bar and its View menu before this
// object is made.
PaletteWork::PaletteWork(MainWindow& window, EditorPrompts& prompts) : window_(window), prompts_(prompts) {
    buildMenus();
}

void PaletteWork::buildMenus() {
    QMenuBar* bar = window_.menuBar();
    auto* menu = new QMenu("Palette", bar);
    menu->setObjectName("paletteMenu");
    // Help stays the last menu.
    const auto* help = bar->findChild<QMenu*>("helpMenu", Qt::FindDirectChildrenOnly);
    // insertMenu() puts the new menu in front of Help's action. Neither call takes ownership of
    // the menu; the bar owns it as the parent given above.
    if (help)
        bar->insertMenu(help->menuAction(), menu);
    else
        bar->addMenu(menu);
    const auto add = [this, menu](const QString& caption, const char* objectName,
                                  void (PaletteWork::*run)()) {
        connect(AddNamedAction(menu, caption, objectName), &QAction::triggered, this, run);
    };
    add("Swap colours...", "swapColoursAction", &PaletteWork::swapColours);
    add("Move colour...", "moveColourAction", &PaletteWork::moveColour);
    add("Sort colours...", "sortColoursAction", &PaletteWork::sortColours);
    add("Merge identical colours", "mergeColoursAction", &PaletteWork::mergeColours);
    menu->addSeparator();
    add("Duplicate palette...", "duplicatePaletteAction", &PaletteWork::duplicatePalette);
    add("New palette from file...", "newPaletteFromFileAction", &PaletteWork::newPaletteFromFile);
    menu->addSeparator();
    add("Gradient...", "gradientAction", &PaletteWork::gradient);
    add("Colour usage...", "colourUsageAction", &PaletteWork::colourUsage);

    QAction* cycle = AddNamedAction(window_.controls().viewMenu, "Cycle colours...", "cycleColoursAction");
    connect(cycle, &QAction::triggered, this, &PaletteWork::cycleColours);
}

// Gives the current colour's palette, or -1 when there is none to work on. The messages are seen
// to here, so a caller only has to stop. The check against PaletteCount matters because
// paletteName() indexes the names without one.
int PaletteWork::workedPalette() {
    const EditorDocument& document = window_.document();
    if (!window_.archiveIsOpen("nothing was written."))
        return -1;
    const int palette = window_.currentColour().palette();
    if (palette < 0 || palette >= document.tables().PaletteCount) {
        window_.showMessage(QString::fromStdString(document.archivePath().filename().string()) +
                            " holds no palette; nothing was written.");
        return -1;
    }
    return palette;
}

QString PaletteWork::paletteName(int palette) const {
    return StepNameText(window_.document().tables().PaletteNames[static_cast<size_t>(palette)]);
}

int PaletteWork::currentIndex() const {
    return window_.currentColour().index().value_or(0);
}

// Without a chosen range both ends are the current index, or 0 if no colour is current. A chosen
// range is clamped and ordered: {300, 40} gives {40, 255}. minmax() returns references, some of
// them to temporaries, so they have to be copied into the pair within the same statement; kept in
// an auto variable they would dangle.
std::pair<int, int> PaletteWork::startingRange() const {
    if (selectedRange_)
        if (const std::optional<std::pair<int, int>> range = selectedRange_())
            return std::minmax(std::clamp(range->first, 0, 255), std::clamp(range->second, 0, 255));
    return {currentIndex(), currentIndex()};
}

// An exception is shown here and gives no value, so a caller that gets none just returns. Pictures
// left out are not a failure: they are listed with their reasons and the outcome is still
// returned.
std::optional<RemapOutcome> PaletteWork::remap(const PaletteRemap& remap, const QString& stepName) {
    RemapOutcome outcome;
    try {
        outcome = window_.document().remapPalette(remap, stepName);
    } catch (const std::exception& error) {
        window_.showError(error);
        return std::nullopt;
    }
    if (!outcome.left.empty()) {
        const Document& tables = window_.document().tables();
        QStringList left;
        for (const PictureLeft& picture : outcome.left)
            left << StepEntryText(tables, picture.entry) + " (" + QString::fromStdString(picture.fault) + ")";
        window_.showMessage("Left as they are: " + left.join(", "));
    }
    return outcome;
}

namespace {

// What a reorder dialog asked for, as a remap of palette.
PaletteRemap ReorderRemap(int palette, const PaletteOrder& order, const ReorderDialog& dialog) {
    PaletteRemap remap;
    remap.palette = palette;
    // recordOrder moves the palette's entries. pixelMap is filled only if the dialog asks for it,
    // and is derived from the same order so that pixels and entries move together.
    remap.recordOrder = order;
    if (dialog.remaps())
        remap.pixelMap = RemapOf(order);
    remap.leaveInexactPictures = dialog.leavesInexactPictures();
    remap.remedy = LeaveRemedy.toStdString();
    return remap;
}

} // namespace

// The common end of swap, move and sort. An order that changes nothing is not an error: the
// outcome comes back with written false and the status line says so. The dialog has closed by now
// but still exists, and its settings are read again for the remap and the wording.
void PaletteWork::reorder(int palette, const PaletteOrder& order, const ReorderDialog& dialog,
                          const QString& stepName) {
    const std::optional<RemapOutcome> outcome = remap(ReorderRemap(palette, order, dialog), stepName);
    if (!outcome)
        return;
    if (!outcome->written)
        window_.showStatus(stepName + ": the entries are in that order already; nothing was written");
    else
        window_.showStatus(stepName +
                           (dialog.remaps() ? ", the pictures remapped" : ", the pictures not remapped") +
                           ", in " + window_.archiveFullPath());
}

void PaletteWork::swapColours() {
    const int palette = workedPalette();
    if (palette < 0)
        return;
    // With colour 17 current and no range chosen, the dialog starts with 17 and 17.
    const auto [first, last] = startingRange();
    ReorderDialog dialog(ReorderDialog::Kind::Swap, first, last, &window_);
    if (prompts_.runDialog(dialog) != QDialog::Accepted)
        return;
    const int a = dialog.first();
    const int b = dialog.second();
    const QString step = QString("Swap colours %1 and %2 of %3").arg(a).arg(b).arg(paletteName(palette));
    reorder(palette, SwapOrder(a, b), dialog, step);
}

void PaletteWork::moveColour() {
    const int palette = workedPalette();
    if (palette < 0)
        return;
    const auto [first, last] = startingRange();
    ReorderDialog dialog(ReorderDialog::Kind::Move, first, last, &window_);
    if (prompts_.runDialog(dialog) != QDialog::Accepted)
        return;
    const int from = dialog.first();
    const int to = dialog.second();
    const QString step = QString("Move colour %1 to %2 in %3").arg(from).arg(to).arg(paletteName(palette));
    reorder(palette, MoveOrder(from, to), dialog, step);
}

void PaletteWork::sortColours() {
    const int palette = workedPalette();
    if (palette < 0)
        return;
    const auto [first, last] = startingRange();
    ReorderDialog dialog(ReorderDialog::Kind::Sort, first, last, &window_);
    if (prompts_.runDialog(dialog) != QDialog::Accepted)
        return;
    const EditorDocument& document = window_.document();
    const PaletteSortKey key = dialog.sortKey();
    // Counting goes through the archive, so it is done only for the key that needs it; for the
    // others the counts stay zero.
    IndexCounts use{};
    if (key == PaletteSortKey::Use)
        use = CountPaletteUsage(document.tables(), document.archiveFile(), palette).counts;
    const PaletteOrder order =
        SortOrder(PaletteColours(document.tables(), palette), dialog.first(), dialog.second(), key, use);
    const QString step = QString("Sort colours %1 to %2 of %3 by %4")
                             .arg(dialog.first())
                             .arg(dialog.second())
                             .arg(paletteName(palette))
                             .arg(SortKeyText(key));
    reorder(palette, order, dialog, step);
}

// Needs no dialog, because the map follows from the palette's colours alone. Only the pixels are
// remapped; no recordOrder is given.
void PaletteWork::mergeColours() {
    const int palette = workedPalette();
    if (palette < 0)
        return;
    PaletteRemap merge;
    merge.palette = palette;
    merge.pixelMap = MergeOfIdenticalColours(PaletteColours(window_.document().tables(), palette));
    const QString name = paletteName(palette);
    // The identity map sends each index to itself, so there is nothing to merge and the document
    // is not asked to write.
    if (*merge.pixelMap == IdentityMap()) {
        window_.showMessage(name + " holds no colour twice; nothing was written.");
        return;
    }
    const std::optional<RemapOutcome> outcome = remap(merge, "Merge identical colours of " + name);
    if (!outcome)
        return;
    const std::vector<int> freed = FreedByMerge(*merge.pixelMap, *outcome);
    window_.showMessage("The identical colours of " + name + " are merged; freed entries: " +
                        (freed.empty() ? QString("none") : QString::fromStdString(IndexRanges(freed))));
}

// chunk is the finished palette and only its name is missing. No answer ends the command silently,
// whereas an empty text is passed on to the document. what is put between the name and the
// archive: " from x.pal" gives "Added the palette N from x.pal to ...".
void PaletteWork::addPalette(const std::string& chunk, const QString& question, const QString& what) {
    const std::optional<QString> typed = prompts_.askForText(question, QString());
    if (!typed)
        return;
    std::string name;
    try {
        // The name goes over as Latin-1 bytes, the encoding PalettePanel reads names with. The
        // status line shows the name returned here, not the one typed.
        name = window_.document().addPalette(typed->toLatin1().toStdString(), chunk);
    } catch (const std::exception& error) {
        window_.showError(error);
        return;
    }
    window_.showStatus("Added the palette " + StepNameText(name) + what + " to " + window_.archiveFullPath());
}

void PaletteWork::duplicatePalette() {
    const int palette = workedPalette();
    if (palette < 0)
        return;
    const EditorDocument& document = window_.document();
    // The copy is made before the name is asked for, so a failure comes up before the user has
    // typed anything.
    std::string chunk;
    try {
        chunk = CopyOfPaletteChunk(document.tables(), document.archiveFile(), palette);
    } catch (const std::exception& error) {
        window_.showError(error);
        return;
    }
    const QString name = paletteName(palette);
    addPalette(chunk, "Name of the copy of " + name + ":", ", a copy of " + name + ",");
}

void PaletteWork::newPaletteFromFile() {
    if (!window_.archiveIsOpen("nothing was written."))
        return; // an archive without palettes takes one all the same
    const QString chosen = prompts_.askForFile(false, "New palette from file",
                                               QString::fromStdString(window_.exportFolder().string()),
                                               QStringLiteral("Palette files (*.gpl *.pal *.act)"));
    if (chosen.isEmpty())
        return;
    const std::filesystem::path path(chosen.toStdString());
    const std::optional<PaletteFileFormat> format = PaletteFileFormatOf(path);
    const QString fileName = QString::fromStdString(path.filename().string());
    // The format is judged from the path alone, so a file with another ending is refused unread.
    if (!format) {
        window_.showMessage(fileName + ": a palette file ends in .gpl, .pal or .act; nothing was written.");
        return;
    }
    const EditorDocument& document = window_.document();
    std::string chunk;
    try {
        // Reading, parsing and building the chunk share one handler, and the name is asked for
        // only after all three have succeeded.
        const std::vector<Rgb> colours =
            ParsePaletteFile(*format, ReadPaletteFileBytes(path), path.filename().string());
        chunk = PaletteChunkWithColours(document.tables(), document.archiveFile(), colours);
    } catch (const std::exception& error) {
        window_.showError(error);
        return;
    }
    addPalette(chunk, "Name of the new palette:", " from " + fileName);
}

void PaletteWork::gradient() {
    const int palette = workedPalette();
    if (palette < 0)
        return;
    const auto [first, last] = startingRange();
    GradientDialog dialog(first, last, &window_);
    if (prompts_.runDialog(dialog) != QDialog::Accepted)
        return;
    EditorDocument& document = window_.document();
    // The gradient is made in a separate Palette, and the list taken from it runs through last():
    // a range of 10 to 20 writes 21 colours, 0 to 20.
    const Palette filled =
        WithGradient(PaletteColours(document.tables(), palette), dialog.first(), dialog.last());
    // The colours up to the range's end: those before it are written as they are.
    const std::vector<Rgb> written(filled.begin(), filled.begin() + dialog.last() + 1);
    const QString step =
        QString("Gradient %1 to %2 of %3").arg(dialog.first()).arg(dialog.last()).arg(paletteName(palette));
    try {
        document.setPaletteColours(palette, written, step);
    } catch (const std::exception& error) {
        window_.showError(error);
        return;
    }
    window_.showStatus(step + ", written into " + window_.archiveFullPath());
}

void PaletteWork::colourUsage() {
    const int palette = workedPalette();
    if (palette < 0)
        return;
    const EditorDocument& document = window_.document();
    const Document& tables = document.tables();
    ColourUsageDialog dialog(tables, tables.PaletteNames[static_cast<size_t>(palette)],
                             CountPaletteUsage(tables, document.archiveFile(), palette), currentIndex(),
                             &window_);
    // The click is answered while the dialog is still running. The tables are fetched again and
    // the entry is checked against them, because its number was stored when the list was filled.
    connect(&dialog, &ColourUsageDialog::pictureChosen, this, [this](int entry) {
        const Document& shown = window_.document().tables();
        if (entry < 0 || static_cast<size_t>(entry) >= shown.EntryNames.size())
            return;
        // The name box names the picture, so that the view shows it again after a write.
        window_.controls().primaryNameBox->setText(StepEntryText(shown, entry));
        // A returned text is the reason for a refusal, so the warning about the picture follows
        // only when there is none.
        if (const std::optional<std::string> refusal = window_.showPrimaryEntry(entry))
            window_.showMessage(QString::fromStdString(*refusal));
        else
            window_.warnOfUncoveredPicture(entry);
    });
    prompts_.runDialog(dialog);
}

// Works on what the two views display and writes nothing, so it checks for neither an open archive
// nor a palette.
void PaletteWork::cycleColours() {
    const auto [first, last] = startingRange();
    ColourCycleDialog dialog(first, last, &window_);
    const auto showCycle = [this](int from, int to, int step) {
        for (View view : {View::Primary, View::Secondary})
            window_.pictureView(view).setColourCycle(from, to, step);
    };
    connect(&dialog, &ColourCycleDialog::cycled, this, showCycle);
    prompts_.runDialog(dialog);
    // The reset to 0, 0, 0 comes after stop(), so that it is the last cycle both views are given.
    dialog.stop(); // also when it was left open
    showCycle(0, 0, 0);
}

} // namespace dat
