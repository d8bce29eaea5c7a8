/*
 * Holds one table of control names with a classic and a workspace caption for each, and writes one
 * of the two columns onto the controls found under a root object, so that a switch in either
 * direction restores that arrangement's wording.
 */
#include "ui/workspace/WorkspaceCaptions.h"

#include <QAbstractButton>
#include <QAction>

namespace dat {

namespace {

const CaptionPair Pairs[] = {
    {"openBitmapAction", "Open Bitmap", "Open bitmap"},
    {"saveImageAction", "Save Image", "Save image"},
    {"entryListAction", "Image", "Entry list"},
    {"pixelGridAction", "Pixel Grid", "Pixel grid"},
    {"penAction", "Pen point", "Pen"},
    {"replaceColourAction", "Replace Color", "Replace colour"},
    {"primaryPreviousButton", "previous", "Previous"},
    {"primaryNextButton", "next", "Next"},
    {"secondaryPreviousButton", "previous", "Previous"},
    {"secondaryNextButton", "next", "Next"},
};

} // namespace

std::span<const CaptionPair> CaptionPairs() {
    return Pairs;
}

void ApplyCaptions(QObject& root, bool workspace) {
    for (const CaptionPair& pair : Pairs) {
        const QString caption = QString::fromUtf8(workspace ? pair.workspace : pair.classic);
        // A name with neither an action nor a button under root is skipped, and an action wins
        // over a button.
        if (auto* action = root.findChild<QAction*>(pair.objectName))
            action->setText(caption);
        else if (auto* button = root.findChild<QAbstractButton*>(pair.objectName))
            button->setText(caption);
    }
}

} // namespace dat
