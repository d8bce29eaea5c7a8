#pragma once

#include "image/PaletteRemap.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace dat {

class EditorPrompts;
class MainWindow;
class ReorderDialog;

// The Palette menu and View > "Cycle colours...": work on the current colour's palette
// across every picture it draws. Swap, move and sort its entries (the pictures keeping
// their look, or not), merge its identical colours, copy it or make one from a palette
// file, fill a range with a gradient, see which pictures use a colour, and preview colour
// cycling. Each write is one undo step of the document.
class PaletteWork : public QObject {
    Q_OBJECT
public:
    // Adds the Palette menu before the Help menu and "Cycle colours..." to the View menu.
    PaletteWork(MainWindow& window, EditorPrompts& prompts);

    // The range of the palette "Gradient..." and "Cycle colours..." start with (the grid's
    // selection, say); none, or no provider: the current colour alone.
    using RangeProvider = std::function<std::optional<std::pair<int, int>>()>;
    void setSelectedRange(RangeProvider provider) { selectedRange_ = std::move(provider); }

    void swapColours();
    void moveColour();
    void sortColours();
    void mergeColours();
    void duplicatePalette();
    void newPaletteFromFile();
    void gradient();
    void colourUsage();
    void cycleColours();

private:
    void buildMenus();
    // The current colour's palette; -1, after a message, when there is none to work on.
    int workedPalette();
    QString paletteName(int palette) const;
    int currentIndex() const; // the current colour's index, 0 when none
    std::pair<int, int> startingRange() const;
    // Makes remap as one step; a refusal is shown, and pictures left as they were said.
    // Whether it was made.
    std::optional<RemapOutcome> remap(const PaletteRemap& remap, const QString& stepName);
    // The records of palette put in order as dialog asked, as one step stepName.
    void reorder(int palette, const PaletteOrder& order, const ReorderDialog& dialog,
                 const QString& stepName);
    // A new palette of chunk, under the name asked for with question; what says where its
    // colours came from.
    void addPalette(const std::string& chunk, const QString& question, const QString& what);

    MainWindow& window_;
    EditorPrompts& prompts_;
    RangeProvider selectedRange_;
};

} // namespace dat
