/*
 * Adds a menu action that asks for one colour index, or none, to show as transparent in both
 * picture views. The choice is stored in the settings under the archive's path and read back when
 * an archive is opened. Both routes go through show, which keeps index_, the two views and the
 * receivers of indexChanged in step.
 */
#include "ui/workspace/TransparentColour.h"

#include "ui/EditorDocument.h"
#include "ui/EditorPrompts.h"
#include "ui/EditorSettings.h"
#include "ui/NamedActions.h"
#include "ui/views/PictureView.h"
#include "ui/widgets/DialogControls.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

namespace dat {

namespace {

constexpr int NoIndex = -1; // the spin box's "none"

} // namespace

// The view menu is the parent and deletes this object, so everything held by reference must last
// as long as that menu.
TransparentColour::TransparentColour(QMenu& viewMenu, EditorDocument& document, EditorSettings& settings,
                                     EditorPrompts& prompts, PictureView& primary, PictureView& secondary,
                                     std::function<void(const QString&)> showStatus)
    : QObject(&viewMenu), document_(document), settings_(settings), prompts_(prompts), primary_(primary),
      secondary_(secondary), showStatus_(std::move(showStatus)),
      action_(AddNamedAction(&viewMenu, "Show colour N as transparent...", "transparentColourAction")) {
    connect(action_, &QAction::triggered, this, &TransparentColour::ask);
    connect(&document_, &EditorDocument::archiveOpened, this,
            [this] { show(settings_.transparentIndex(archivePath())); });
}

QString TransparentColour::archivePath() const {
    return QString::fromStdString(document_.archivePath().string());
}

void TransparentColour::ask() {
    QDialog dialog(primary_.window());
    dialog.setObjectName("transparentColourDialog");
    dialog.setWindowTitle("Show colour as transparent");
    auto* layout = new QFormLayout(&dialog);
    QSpinBox* box = NewNumberBox("transparentIndexBox", NoIndex, 255, index_.value_or(NoIndex), &dialog);
    // Qt shows this text in place of the box's minimum value, so NoIndex has to be that minimum.
    box->setSpecialValueText("none");
    layout->addRow(new QLabel("Colour index (0 to 255):", &dialog), box);
    auto* buttons = NewOkCancelButtons("transparentColourButtons", dialog);
    layout->addRow(buttons);
    // Cancelling leaves the settings, the views and index_ as they were.
    if (prompts_.runDialog(dialog) != QDialog::Accepted)
        return;
    const std::optional<int> chosen =
        box->value() == NoIndex ? std::nullopt : std::optional<int>(box->value());
    // Without an open archive there is no path to store the choice under; it still applies to the
    // views until the next archive opened replaces it.
    if (document_.isOpen())
        settings_.setTransparentIndex(archivePath(), chosen);
    show(chosen);
    showStatus_(
        chosen ? QString("Colour %1 shows as a checkerboard in both views; the archive keeps it").arg(*chosen)
               : QString("No colour shows as transparent"));
}

void TransparentColour::show(std::optional<int> index) {
    // Kept so that the dialog starts from the current choice the next time.
    index_ = index;
    primary_.setTransparentIndex(index);
    secondary_.setTransparentIndex(index);
    emit indexChanged(index);
}

} // namespace dat
