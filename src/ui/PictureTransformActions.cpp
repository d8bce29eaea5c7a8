/*
 * Fills the Transform menu and runs its commands on the secondary view's picture. The commands
 * each build a PictureTransform and hand it to apply, which computes the new grid apart from the
 * document and passes it on only if it differs. The crop to the selection depends on a provider
 * set from outside, asked both when the menu opens and when the command runs. Loading a secondary
 * picture also brings that view's zoom back within bounds.
 */
#include "ui/PictureTransformActions.h"

#include "archive/Format.h"
#include "host/DatError.h"
#include "image/GridTransforms.h"
#include "ui/CanvasSizeDialog.h"
#include "ui/EditorDocument.h"
#include "ui/EditorPrompts.h"
#include "ui/NamedActions.h"
#include "ui/ViewZoom.h"
#include "ui/tools/ToolOptions.h"
#include "ui/views/PictureCanvas.h"
#include "ui/views/PictureView.h"

#include <QAction>
#include <QMenu>

#include <utility>

namespace dat {

namespace {

using View = EditorDocument::View;

QString SizeText(const PixelGrid& grid) {
    return QStringLiteral("%1 x %2").arg(grid.width()).arg(grid.height());
}

} // namespace

PictureTransformActions::PictureTransformActions(EditorDocument& document, EditorPrompts& prompts,
                                                 PictureTransformSite site)
    : document_(document), prompts_(prompts), site_(std::move(site)) {
    site_.editMenu.addSeparator();
    menu_ = site_.editMenu.addMenu("Transform");
    menu_->setObjectName("transformMenu");
    const struct {
        const char* caption;
        const char* objectName;
        GridTurn turn;
    } turns[] = {{"Flip horizontally", "flipHorizontallyAction", GridTurn::FlipHorizontal},
                 {"Flip vertically", "flipVerticallyAction", GridTurn::FlipVertical},
                 {"Rotate 90° clockwise", "rotate90Action", GridTurn::Rotate90},
                 {"Rotate 180°", "rotate180Action", GridTurn::Rotate180},
                 {"Rotate 90° anticlockwise", "rotate270Action", GridTurn::Rotate270}};
    for (const auto& turn : turns) {
        // The captions hold a degree sign, hence the UTF-8 decoding; the same text serves as menu
        // item and as step name.
        const QString caption = QString::fromUtf8(turn.caption);
        connect(AddNamedAction(menu_, caption, turn.objectName), &QAction::triggered, this,
                [this, caption, kind = turn.turn] { apply(caption, TurnTransform(kind)); });
    }
    menu_->addSeparator();
    cropToSelectionAction_ = AddNamedAction(menu_, "Crop to selection", "cropToSelectionAction");
    connect(cropToSelectionAction_, &QAction::triggered, this, &PictureTransformActions::cropToSelection);
    connect(AddNamedAction(menu_, "Crop to content", "cropToContentAction"), &QAction::triggered, this,
            &PictureTransformActions::cropToContent);
    connect(AddNamedAction(menu_, "Canvas size...", "canvasSizeAction"), &QAction::triggered, this,
            &PictureTransformActions::changeCanvasSize);
    connect(menu_, &QMenu::aboutToShow, this, &PictureTransformActions::updateActions);
    connect(&document_, &EditorDocument::pictureLoaded, this, [this](View view) {
        if (view == View::Secondary)
            keepSecondaryZoomWithinBounds();
    });
    // Starts "Crop to selection" disabled, as no provider is set yet.
    updateActions();
}

void PictureTransformActions::setSelectionProvider(SelectionProvider provider) {
    selection_ = std::move(provider);
    updateActions();
}

// The empty provider is tested first, since calling an empty std::function throws.
void PictureTransformActions::updateActions() {
    cropToSelectionAction_->setEnabled(selection_ && selection_().has_value());
}

// On false the message has already been shown, so callers simply return.
bool PictureTransformActions::checkShowsPicture() {
    // A bitmap previewed in the view is not the picture a transform would change.
    if (document_.picture(View::Secondary).decoded() && !site_.secondaryView.canvas().hasBackgroundPicture())
        return true;
    prompts_.showMessage(site_.viewName + " shows no picture of the archive; nothing was changed.");
    return false;
}

// The one way by which the menu's commands reach the document. A DatError from the transform is
// shown under the step's name, and the picture stays untouched because the result is a separate
// grid.
void PictureTransformActions::apply(const QString& stepName, const PictureTransform& transform) {
    if (!checkShowsPicture())
        return;
    const PixelGrid& picture = document_.picture(View::Secondary);
    PixelGrid result;
    try {
        result = TransformedGrid(picture, transform);
    } catch (const DatError& error) {
        prompts_.showMessage(stepName + ": " + QString::fromStdString(error.what()) +
                             "; nothing was changed.");
        return;
    }
    // Taken before the document is changed: picture refers to the document's own grid, which may
    // already have the new size after transformSecondary.
    const QString before = SizeText(picture);
    // A transform without effect, such as flipping a symmetrical picture, stops here and never
    // reaches the document as a step.
    if (SameCells(result, picture)) {
        site_.showStatus(stepName + ": the picture stays as it is (" + before + " pixels)");
        return;
    }
    const QString after = SizeText(result);
    document_.transformSecondary(std::move(result), stepName);
    site_.showStatus(stepName + ": " + before + " -> " + after + " pixels");
}

void PictureTransformActions::cropToSelection() {
    // Checked here as well as in apply, because the picture's size is read below and a missing
    // picture should be reported before a missing selection.
    if (!checkShowsPicture())
        return;
    const std::optional<QRect> selected = selection_ ? selection_() : std::nullopt;
    if (!selected) {
        prompts_.showMessage("Nothing is selected in " + site_.viewName + "; nothing was changed.");
        return;
    }
    // The part of the selection that lies on the picture.
    const PixelGrid& picture = document_.picture(View::Secondary);
    // The provider may give cells beyond the edge: on a 32 x 32 picture, an 8 x 8 selection at
    // (30, 30) is cut to 3 x 3.
    const QRect inside = *selected & QRect(1, 1, picture.width(), picture.height());
    // A selection wholly off the picture becomes a plain rectangle of zero size, rather than
    // whatever coordinates an empty QRect carries, and still goes through apply.
    const CellRect rect = inside.isEmpty()
                              ? CellRect{1, 1, 0, 0}
                              : CellRect{inside.x(), inside.y(), inside.width(), inside.height()};
    apply("Crop to selection", CropTransform(rect));
}

void PictureTransformActions::cropToContent() {
    // The background index is read when the command runs, so it follows the current tool options.
    apply("Crop to content", AutocropTransform(site_.options.background));
}

void PictureTransformActions::changeCanvasSize() {
    // Checked before the dialog opens, which needs the picture's size and would otherwise ask in
    // vain.
    if (!checkShowsPicture())
        return;
    const PixelGrid& picture = document_.picture(View::Secondary);
    CanvasSizeDialog dialog(picture.width(), picture.height(), site_.options.background, &site_.window);
    if (prompts_.runDialog(dialog) != QDialog::Accepted)
        return;
    apply("Canvas size",
          ResizeTransform(dialog.canvasWidth(), dialog.canvasHeight(), dialog.anchor(), dialog.fill()));
}

void PictureTransformActions::keepSecondaryZoomWithinBounds() {
    const PixelGrid& picture = document_.picture(View::Secondary);
    PictureView& view = site_.secondaryView;
    // The zoom is set only when the bounded step lies below the current one, so a picture that
    // fits keeps the zoom the user chose.
    if (picture.decoded() &&
        BoundedZoomStep(view.zoom(), picture.width(), picture.height(), MaxSurfacePixels) < view.zoom())
        view.setZoom(view.zoom()); // the largest step it fits at
}

} // namespace dat
