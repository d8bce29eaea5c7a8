/*
 * Turns menu commands, keys and presses into changes of one shared PictureSelection and, for the
 * secondary picture, strokes on the document. The menu commands call place() first, so floating
 * cells are part of the picture before it is read or changed; nudge differs, as it moves what
 * floats. The event filter offers the secondary view's keys to secondaryKey, then lets
 * placesFloating decide whether an event settles the floating cells before it goes on. Pasted
 * cells float until one of these paths places or drops them.
 */
#include "ui/SelectionCommands.h"

#include "host/DatError.h"
#include "image/GridTransforms.h"
#include "image/ZoomedRender.h"
#include "ui/NamedActions.h"
#include "ui/PictureClipboard.h"
#include "ui/PictureSelection.h"
#include "ui/SelectionDisplay.h"
#include "ui/SelectionEdits.h"
#include "ui/tools/ToolManager.h"
#include "ui/views/PictureCanvas.h"
#include "ui/views/PictureView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>

namespace dat {

namespace {

using View = EditorDocument::View;

QString SizeText(const QRect& cells) {
    return QString("%1 x %2").arg(cells.width()).arg(cells.height());
}

CellRect CellRectOf(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

} // namespace

// site is moved into site_, which is declared first, so the later initialisers read site_ and not
// the emptied parameter. Moving the members around in the class would break this.
SelectionCommands::SelectionCommands(SelectionSite site, QObject* parent)
    : QObject(parent),
      site_(std::move(site)), primaryContext_{site_.document, site_.colour, View::Primary, [](uint8_t) {}},
      display_(new SelectionDisplay(
          site_.document, site_.tools.selection(), site_.primary, site_.secondary, site_.statusBar,
          [this] { return background(); }, this)) {
    // Filled in before connectPrimaryView hooks up the presses that reach primaryTool_.
    primaryContext_.selection = &site_.tools.selection();
    QAction* tool = site_.tools.selectionAction();
    tool->setObjectName("selectionToolAction");
    tool->setShortcut(QKeySequence(Qt::Key_M));
    buildActions();
    connectPrimaryView();
    // Watched application-wide: the secondary view's keys, and a press or a shortcut anywhere,
    // which places floating cells first.
    qApp->installEventFilter(this);
}

SelectionCommands::~SelectionCommands() = default;

PictureSelection& SelectionCommands::selection() const {
    return site_.tools.selection();
}

// Read from the tool options at each call, so a background chosen later counts for the next cut,
// delete or placing.
uint8_t SelectionCommands::background() const {
    return site_.tools.options().background;
}

// Does nothing when nothing floats, so callers need no check of their own.
void SelectionCommands::place() {
    PlaceFloating(site_.document, selection(), background());
}

void SelectionCommands::buildActions() {
    QMenu& menu = site_.editMenu;
    menu.addSeparator();
    const struct {
        const char* caption;
        const char* objectName;
        QKeySequence key;
        void (SelectionCommands::*command)();
    } items[] = {
        {"Cut", "cutAction", QKeySequence(Qt::CTRL | Qt::Key_X), &SelectionCommands::cut},
        {"Copy", "copyAction", QKeySequence(Qt::CTRL | Qt::Key_C), &SelectionCommands::copy},
        {"Paste", "pasteAction", QKeySequence(Qt::CTRL | Qt::Key_V), nullptr},
        {"Paste keeping indexes", "pasteIndexesAction", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
         nullptr},
        {"Delete", "deleteSelectionAction", QKeySequence(Qt::Key_Delete), &SelectionCommands::deleteSelected},
        {"Select all", "selectAllAction", QKeySequence(Qt::CTRL | Qt::Key_A), &SelectionCommands::selectAll},
        {"Deselect", "deselectAction", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
         &SelectionCommands::deselect},
    };
    for (const auto& item : items) {
        QAction* action = AddNamedAction(&menu, item.caption, item.objectName);
        action->setShortcut(item.key);
        // The two paste entries carry no pointer. paste takes a bool, which triggered would fill
        // with the action's checked state, so lambdas further down name the value instead.
        if (item.command)
            connect(action, &QAction::triggered, this, item.command);
    }
    // Del clears the selection where the views have the focus; in the entry lists it deletes entries.
    QAction* deleteSelection = menu.findChild<QAction*>("deleteSelectionAction");
    deleteSelection->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // This shortcut context looks at the widgets an action was added to and their children, so the
    // action has to be added to both views for the key to work there.
    site_.primary.addAction(deleteSelection);
    site_.secondary.addAction(deleteSelection);
    connect(menu.findChild<QAction*>("pasteAction"), &QAction::triggered, this, [this] { paste(false); });
    connect(menu.findChild<QAction*>("pasteIndexesAction"), &QAction::triggered, this,
            [this] { paste(true); });
}

void SelectionCommands::connectPrimaryView() {
    // The selection tool's state is looked up at each signal, so the connections stay in place
    // while another tool is on and the events are simply passed over.
    connect(&site_.primary, &PictureView::cellPressed, this, [this](const CellEvent& event) {
        if (selectsInPrimary())
            primaryTool_.press(event);
    });
    connect(&site_.primary, &PictureView::cellMoved, this, [this](const CellEvent& event) {
        if (selectsInPrimary())
            primaryTool_.move(event);
    });
    connect(&site_.primary, &PictureView::cellReleased, this, [this](const CellEvent& event) {
        if (selectsInPrimary())
            primaryTool_.release(event);
    });
}

bool SelectionCommands::selectsInPrimary() const {
    return site_.tools.selectionAction()->isChecked();
}

// Placing comes before the lookup because it makes the placed cells the selection. A cut right
// after a paste therefore cuts the pasted cells.
std::optional<QRect> SelectionCommands::editedSelection() {
    place();
    const std::optional<QRect> cells = selection().selectedCells(View::Secondary);
    if (!cells)
        site_.showStatus("Nothing is selected in the picture being edited");
    return cells;
}

void SelectionCommands::copy() {
    place();
    View view = site_.focusedView();
    // The focused view is preferred, but the other one's selection is used when it has none. With
    // the focus in the primary view and 12 x 8 cells selected in the secondary one alone, those 12
    // x 8 are copied.
    if (!selection().selectedCells(view))
        view = view == View::Primary ? View::Secondary : View::Primary;
    const std::optional<QRect> cells = selection().selectedCells(view);
    if (!cells) {
        site_.showStatus("Nothing is selected");
        return;
    }
    const PixelGrid& picture = site_.document.picture(view);
    const PixelGrid copied = CropGrid(picture, CellRectOf(*cells));
    // The clipboard takes ownership of the data, hence the release().
    QGuiApplication::clipboard()->setMimeData(
        CopiedCellsMimeData(copied, PaletteColours(site_.document.tables(), picture.paletteNumber()))
            .release());
    site_.showStatus("Copied " + SizeText(*cells) + " cells");
}

void SelectionCommands::cut() {
    const std::optional<QRect> cells = editedSelection();
    if (!cells)
        return;
    const PixelGrid& picture = site_.document.picture(View::Secondary);
    // The cells are cropped before the fill, because picture refers to the document's own grid,
    // which paintCells then changes.
    QGuiApplication::clipboard()->setMimeData(
        CopiedCellsMimeData(CropGrid(picture, CellRectOf(*cells)),
                            PaletteColours(site_.document.tables(), picture.paletteNumber()))
            .release());
    // The stroke calls bracket the fill so that it can be undone as one step.
    site_.document.beginStroke();
    site_.document.paintCells(FillChanges(picture, *cells, background()), "Cut");
    site_.document.endStroke();
    site_.showStatus("Cut " + SizeText(*cells) + " cells");
}

void SelectionCommands::deleteSelected() {
    const std::optional<QRect> cells = editedSelection();
    if (!cells)
        return;
    site_.document.beginStroke();
    site_.document.paintCells(FillChanges(site_.document.picture(View::Secondary), *cells, background()),
                              "Delete selection");
    site_.document.endStroke();
}

// Finds the secondary picture's cell at the viewport's top left corner, through canvas coordinates
// so that scrolling counts. Cells are numbered from 1, so a corner outside the picture is pulled
// to the nearest edge cell. The inner max keeps the upper bound from dropping below the lower one,
// which std::clamp does not allow: a width of 0 gives the range 1 to 1.
QPoint SelectionCommands::visibleTopLeft() const {
    const PictureCanvas& canvas = site_.secondary.canvas();
    const QPoint cell = canvas.cellAt(canvas.mapFrom(site_.secondary.viewport(), QPoint(0, 0)));
    const PixelGrid& picture = site_.document.picture(View::Secondary);
    return {std::clamp(cell.x(), 1, std::max(1, picture.width())),
            std::clamp(cell.y(), 1, std::max(1, picture.height()))};
}

void SelectionCommands::paste(bool keepIndexes) {
    place();
    const PixelGrid& picture = site_.document.picture(View::Secondary);
    if (!picture.decoded() || picture.width() == 0 || picture.height() == 0) {
        site_.showStatus("No picture to paste into: load one into Picture Box # 2");
        return;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Stays empty when the clipboard has no data or no picture in it, and both cases end in the
    // same status line. Data that raises a DatError gives a message instead, and the selection is
    // left as it was.
    std::optional<PixelGrid> cells;
    try {
        if (data)
            cells = PastedCells(*data, PaletteColours(site_.document.tables(), picture.paletteNumber()),
                                keepIndexes);
    } catch (const DatError& error) {
        site_.showMessage(QString::fromStdString(error.what()));
        return;
    }
    if (!cells) {
        site_.showStatus("The clipboard holds no picture");
        return;
    }
    const std::optional<QRect> selected = selection().selectedCells(View::Secondary);
    // Pasting goes over the current selection's corner if there is one, else to where the user is
    // looking.
    const QPoint at = selected ? selected->topLeft() : visibleTopLeft();
    // The text is made now because cells is moved from below.
    const QString size = QString("%1 x %2").arg(cells->width()).arg(cells->height());
    site_.tools.selectionAction()->setChecked(true); // the tool that drags them
    // Without a rectangle they were lifted from, placing these cells leaves no background behind
    // and names the undo step "Paste".
    selection().setFloating(View::Secondary, {std::move(*cells), at, std::nullopt});
    site_.showStatus("Pasted " + size + " cells: drag them, Enter places them, Escape drops them");
}

void SelectionCommands::selectAll() {
    place();
    const View view = site_.focusedView();
    const PixelGrid& picture = site_.document.picture(view);
    // Starting at 1, 1 makes the rectangle's right and bottom the last cell numbers: 320 and 200
    // for a 320 x 200 picture.
    if (picture.decoded())
        selection().select(view, QRect(1, 1, picture.width(), picture.height()));
}

void SelectionCommands::deselect() {
    // Clearing alone would drop the floating cells, as Escape does; placing them first keeps them.
    place();
    selection().clear(View::Primary);
    selection().clear(View::Secondary);
}

void SelectionCommands::nudge(QPoint step) {
    PictureSelection& chosen = selection();
    // Cells that already float are just shifted, with no change to the picture and no undo step
    // yet.
    if (const auto& floating = chosen.floating(View::Secondary)) {
        chosen.moveFloating(View::Secondary, floating->at + step);
        return;
    }
    const std::optional<QRect> cells = chosen.selectedCells(View::Secondary);
    if (!cells)
        return;
    const PixelGrid& picture = site_.document.picture(View::Secondary);
    // Selected cells are lifted and placed at once, so each nudge changes the picture. A 3 x 2
    // selection at 5, 5 nudged right lands at 6, 5, and column 5 of it takes the background.
    chosen.setFloating(View::Secondary,
                       {CropGrid(picture, CellRectOf(*cells)), cells->topLeft() + step, *cells});
    place();
}

// Returns true when the key belongs to the selection, which stops the event in eventFilter. Qt can
// send a key first as ShortcutOverride and then as KeyPress, so both kinds go through the same
// decision.
bool SelectionCommands::secondaryKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter carries KeypadModifier, so that one is let through. With Ctrl, Shift or
    // another modifier the key is left to others.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    const bool floating = selection().floating(View::Secondary).has_value();
    std::optional<QPoint> step;
    bool handled = true;
    switch (key->key()) {
    case Qt::Key_Left:
        step = QPoint(-1, 0);
        break;
    case Qt::Key_Right:
        step = QPoint(1, 0);
        break;
    case Qt::Key_Up:
        step = QPoint(0, -1);
        break;
    case Qt::Key_Down:
        step = QPoint(0, 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // With nothing floating, Enter and Escape keep their usual effect.
        handled = floating;
        break;
    default:
        handled = false;
        break;
    }
    if (step && !selection().selectedCells(View::Secondary))
        handled = false; // the arrows scroll the view
    if (!handled)
        return false;
    // The override claims the key without acting on it; acting here as well would nudge twice for
    // one press.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // the key comes as a key press, not as a shortcut
        return true;
    }
    if (step)
        nudge(*step);
    else if (key->key() == Qt::Key_Escape)
        selection().clear(View::Secondary);
    else
        place();
    return true;
}

// Looks at the secondary view alone, because that is the one place() works on.
bool SelectionCommands::placesFloating(QObject* watched, const QEvent& event) const {
    if (!selection().floating(View::Secondary))
        return false;
    switch (event.type()) {
    case QEvent::Shortcut:
        return true;
    case QEvent::KeyPress: {
        // Reached by Enter pressed outside the secondary view, or with a modifier that
        // secondaryKey turns away.
        const int key = static_cast<const QKeyEvent&>(event).key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    case QEvent::MouseButtonPress: {
        // Widgets only (their windows see the press first), and not on the view's own cells,
        // whose presses the selection tool takes.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        return widget && widget != &site_.secondary.canvas() && widget != site_.secondary.viewport() &&
               widget != &site_.secondary && !qobject_cast<const QScrollBar*>(widget);
    }
    default:
        return false;
    }
}

bool SelectionCommands::eventFilter(QObject* watched, QEvent* event) {
    const bool onSecondary = watched == &site_.secondary || watched == site_.secondary.viewport() ||
                             watched == &site_.secondary.canvas();
    // The keys are tried first, so that Escape can drop the cells and arrows can move them before
    // anything places them.
    if (onSecondary && secondaryKey(event))
        return true;
    // Placing empties the floating cells, so the same press passed on to a parent widget finds
    // nothing left to place.
    if (placesFloating(watched, *event))
        place(); // and the event goes on to do what it does
    return QObject::eventFilter(watched, event);
}

} // namespace dat
