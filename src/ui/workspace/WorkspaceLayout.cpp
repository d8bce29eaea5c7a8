/*
 * Switches one main window between two arrangements of the same widgets, so there is no second set
 * of controls to keep in step. The constructor builds the panes, docks, tool bars and menu items
 * once, and the two show methods then reparent the controls between the classic client and the
 * panes. The way back replays the geometry, hidden state and stacking order recorded beforehand.
 * Dock positions go to the settings when the workspace is left or the window closes, and come back
 * on the next entry. Separately, focus and pointer events choose which view the side panels
 * describe.
 */
#include "ui/workspace/WorkspaceLayout.h"

#include "ui/EditorSettings.h"
#include "ui/MainWindow.h"
#include "ui/NamedActions.h"
#include "ui/palette/PalettePanel.h"
#include "ui/tools/ToolManager.h"
#include "ui/views/PictureView.h"
#include "ui/workspace/PictureInfoPanel.h"
#include "ui/workspace/ToolBarIcons.h"
#include "ui/workspace/TransparentColour.h"
#include "ui/workspace/WorkspaceCaptions.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <map>

namespace dat {

namespace {

// Both names go into the settings as the remembered arrangement, and WorkspaceName also keys the
// saved dock state. The constructor compares with WorkspaceName only, so any other stored value
// gives the classic window.
const QString ClassicName = QStringLiteral("classic");
const QString WorkspaceName = QStringLiteral("workspace");
// What the workspace asks of the screen when it first shows, at most the screen's room.
constexpr QSize WorkspaceSize(1280, 800);
constexpr int EntriesDockWidth = 420;

// "Pen (P)": the caption and the key, for a tool bar's tip.
QString TipWithKey(const QAction& action) {
    const QString key = action.shortcut().toString(QKeySequence::NativeText);
    QString caption = action.text();
    // Drops the mark of the menu's access key: "&Save" with Ctrl+S gives "Save (Ctrl+S)".
    caption.remove('&');
    return key.isEmpty() ? caption : QString("%1 (%2)").arg(caption, key);
}

} // namespace

WorkspaceLayout::WorkspaceLayout(MainWindow& window, EditorSettings& settings, EditorPrompts& prompts)
    : QObject(&window), window_(window), settings_(settings), classicClient_(window.centralWidget()) {
    // Taken before any control is moved, since a reparented widget loses its place in the
    // stacking. Children that are windows of their own are left out, because raise() would bring
    // them up on the desktop.
    for (QObject* child : classicClient_->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            classicStacking_.push_back(widget);
    const MainWindowControls& c = window_.controls();
    // The two panels must exist before buildDocks(), which wraps them, and the docks and tool bars
    // before buildMenu(), which lists their toggle actions.
    palettePanel_ =
        new PalettePanel(window_.document(), window_.currentColour(),
                         [this](int palette, int index) { window_.editPaletteColour(palette, index); });
    pictureInfo_ = new PictureInfoPanel(window_.document());
    buildPanes();
    buildDocks();
    buildToolBars();
    buildMenu();
    transparentColour_ = new TransparentColour(*c.viewMenu, window_.document(), settings_, prompts,
                                               *c.primaryViewport, *c.secondaryViewport,
                                               [this](const QString& text) { window_.showStatus(text); });
    connect(transparentColour_, &TransparentColour::indexChanged, this,
            &WorkspaceLayout::transparentIndexChanged);

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
    for (PictureView* view : {c.primaryViewport, c.secondaryViewport})
        connect(view, &PictureView::pointerOver, this, [this, view] { setDescribedView(view->view()); });
    window_.installEventFilter(this);

    showDocks(false);
    // arrangement_ already says Classic, so the else branch only has to tick the menu item. An
    // arrangementChanged sent from here comes before the caller can connect, so later listeners
    // have to ask arrangement().
    if (settings_.windowLayout() == WorkspaceName)
        showWorkspace();
    else
        classicAction_->setChecked(true);
}

WorkspaceLayout::~WorkspaceLayout() = default;

void WorkspaceLayout::buildMenu() {
    QMenu* menu = window_.controls().viewMenu;
    menu->addSeparator();
    workspaceAction_ = AddNamedAction(menu, "Workspace layout", "workspaceLayoutAction");
    classicAction_ = AddNamedAction(menu, "Classic layout", "classicLayoutAction");
    arrangements_ = new QActionGroup(menu); // exclusive: one arrangement at a time
    for (QAction* action : {workspaceAction_, classicAction_}) {
        action->setCheckable(true);
        arrangements_->addAction(action);
    }
    // setChecked() does not send triggered, so the show methods can tick their own item without
    // calling themselves again. Choosing the item already ticked does send it, and they return
    // early.
    connect(workspaceAction_, &QAction::triggered, this, &WorkspaceLayout::showWorkspace);
    connect(classicAction_, &QAction::triggered, this, &WorkspaceLayout::showClassic);

    panelsMenu_ = menu->addMenu("Panels");
    panelsMenu_->setObjectName("panelsMenu");
    const std::pair<QAction*, const char*> toggles[] = {
        {entriesDock_->toggleViewAction(), "entriesPanelAction"},
        {paletteDock_->toggleViewAction(), "palettePanelAction"},
        {pictureDock_->toggleViewAction(), "picturePanelAction"},
        {mainToolBar_->toggleViewAction(), "mainToolBarAction"},
        {pictureToolBar_->toggleViewAction(), "pictureToolBarAction"},
    };
    for (const auto& [action, name] : toggles) {
        action->setObjectName(name);
        panelsMenu_->addAction(action);
    }

    thumbnailsAction_ = AddNamedAction(menu, "Thumbnails", "thumbnailsAction");
    thumbnailsAction_->setCheckable(true);
    // Set before the connection, so that reading the stored value neither writes it back nor emits
    // thumbnailsToggled.
    thumbnailsAction_->setChecked(settings_.thumbnailsShown());
    connect(thumbnailsAction_, &QAction::toggled, this, [this](bool shown) {
        settings_.setThumbnailsShown(shown);
        emit thumbnailsToggled(shown);
    });
}

void WorkspaceLayout::buildDocks() {
    const auto makeDock = [this](const QString& title, const char* name, QWidget* content,
                                 Qt::DockWidgetArea area) {
        auto* dock = new QDockWidget(title, &window_);
        // saveState() and restoreState() recognise docks and tool bars by object name, so a
        // renamed one would lose its stored place.
        dock->setObjectName(name);
        dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                          QDockWidget::DockWidgetClosable);
        dock->setWidget(content);
        window_.addDockWidget(area, dock);
        // Escape closes a panel floating on its own; a docked one stays where it is.
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), dock);
        close->setContext(Qt::WidgetWithChildrenShortcut);
        connect(close, &QShortcut::activated, dock, [dock] {
            if (dock->isFloating())
                dock->close();
        });
        return dock;
    };
    auto* placeholder = new QWidget;
    placeholder->setObjectName("entriesPlaceholder");
    placeholder->setMinimumWidth(200); // the room the entries table will take
    entriesDock_ = makeDock("Entries", "entriesDock", placeholder, Qt::LeftDockWidgetArea);
    paletteDock_ = makeDock("Palette", "paletteDock", palettePanel_, Qt::RightDockWidgetArea);
    pictureDock_ = makeDock("Picture", "pictureDock", pictureInfo_, Qt::RightDockWidgetArea);
}

void WorkspaceLayout::buildToolBars() {
    const MainWindowControls& c = window_.controls();
    ToolManager& tools = window_.tools();
    const QColor ink = window_.palette().color(QPalette::ButtonText);
    mainToolBar_ = new QToolBar("Tools", &window_);
    mainToolBar_->setObjectName("mainToolBar");
    window_.addToolBar(Qt::TopToolBarArea, mainToolBar_);
    const std::map<QAction*, ToolBarGlyph> toolGlyphs{
        {tools.penAction(), ToolBarGlyph::Pen},
        {tools.replaceColourAction(), ToolBarGlyph::ReplaceColour},
        {tools.fillAction(), ToolBarGlyph::Fill},
        {tools.lineAction(), ToolBarGlyph::Line},
        {tools.rectangleAction(), ToolBarGlyph::Rectangle},
        {tools.selectionAction(), ToolBarGlyph::Select},
        {tools.eraserAction(), ToolBarGlyph::Eraser}};
    // These are the ToolManager's own actions, not copies, so their checked and enabled states
    // need no syncing. A tool without a glyph in the map still gets a button.
    for (QAction* action : tools.actions()) {
        if (const auto glyph = toolGlyphs.find(action); glyph != toolGlyphs.end())
            action->setIcon(ToolBarIcon(glyph->second, ink));
        action->setIconVisibleInMenu(false); // the classic menus stay as they were
        mainToolBar_->addAction(action);
    }
    mainToolBar_->addSeparator();
    auto* flipAction = new QAction("Flip image", mainToolBar_);
    flipAction->setObjectName("flipToolAction");
    connect(flipAction, &QAction::triggered, &window_, &MainWindow::onFlipImageClick);
    const std::pair<QAction*, ToolBarGlyph> viewItems[] = {{c.zoomStepInAction, ToolBarGlyph::ZoomIn},
                                                           {c.zoomStepOutAction, ToolBarGlyph::ZoomOut},
                                                           {c.fitAction, ToolBarGlyph::Fit},
                                                           {c.pixelGridAction, ToolBarGlyph::Grid},
                                                           {flipAction, ToolBarGlyph::Flip}};
    for (const auto& [action, glyph] : viewItems) {
        action->setIcon(ToolBarIcon(glyph, ink));
        action->setIconVisibleInMenu(false);
        mainToolBar_->addAction(action);
    }

    // The classic window's command buttons, as the workspace names them.
    pictureToolBar_ = new QToolBar("Picture", &window_);
    pictureToolBar_->setObjectName("pictureToolBar");
    pictureToolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    window_.addToolBar(Qt::TopToolBarArea, pictureToolBar_);
    const struct {
        QAbstractButton* button;
        const char* caption;
        const char* name;
    } commands[] = {
        {c.loadImageButton, "Load image", "loadImageToolAction"},
        {c.loadSecondImageButton, "Load second image", "loadSecondImageToolAction"},
        {c.saveImageButton, "Save image", "saveImageToolAction"},
        {c.storeAsBitmapButton, "Store as bitmap", "storeAsBitmapToolAction"},
        {c.saveAllAsBitmapsButton, "Save all as bitmaps", "saveAllAsBitmapsToolAction"},
        {c.appendToCollageButton, "Append to collage", "appendToCollageToolAction"},
        {c.replaceWithBitmapButton, "Replace image with bitmap", "replaceWithBitmapToolAction"},
    };
    // Each action clicks the classic button instead of repeating its work. click() works although
    // the button's client is hidden in the workspace, and does nothing while the button is
    // disabled.
    for (const auto& command : commands) {
        QAction* action = pictureToolBar_->addAction(command.caption);
        action->setObjectName(command.name);
        connect(action, &QAction::triggered, command.button, &QAbstractButton::click);
    }
}

// Builds an empty pane and hands its control row and view grid back through row and area, for
// moveIntoPanes() to fill. The pane has no parent until the splitter takes it.
QWidget* WorkspaceLayout::buildPane(View view, QHBoxLayout*& row, QGridLayout*& area) {
    auto* pane = new QWidget;
    pane->setObjectName(view == View::Primary ? "primaryPane" : "secondaryPane");
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    row = new QHBoxLayout;
    row->setSpacing(4);
    row->addStretch(1); // the moved controls go before it
    column->addLayout(row);
    area = new QGridLayout;
    area->setSpacing(0);
    area->setRowStretch(0, 1);
    area->setColumnStretch(0, 1);
    column->addLayout(area, 1);
    return pane;
}

void WorkspaceLayout::buildPanes() {
    splitter_ = new QSplitter(Qt::Horizontal, &window_);
    splitter_->setObjectName("workspaceSplitter");
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(buildPane(View::Primary, rows_[0], areas_[0]));
    splitter_->addWidget(buildPane(View::Secondary, rows_[1], areas_[1]));
    splitter_->hide();
}

void WorkspaceLayout::moveIntoPanes() {
    const MainWindowControls& c = window_.controls();
    const struct {
        QWidget* row[4]; // name box, previous, next, zoom box
        PictureView* view;
        QWidget* verticalBar;
        QWidget* horizontalBar; // none: it lies in the view
    } panes[2] = {
        {{c.primaryNameBox, c.primaryPreviousButton, c.primaryNextButton, c.primaryZoomBox},
         c.primaryViewport,
         c.primaryVerticalBar,
         c.primaryHorizontalBar},
        {{c.secondaryNameBox, c.secondaryPreviousButton, c.secondaryNextButton, c.secondaryZoomBox},
         c.secondaryViewport,
         c.secondaryVerticalBar,
         nullptr},
    };
    moved_.clear();
    // Must run before the widget enters a layout, which changes its parent and later its geometry.
    // It asks isHidden() rather than isVisible(), because the client is already hidden and its
    // children would all count as invisible.
    const auto keep = [this](QWidget* widget) {
        moved_.push_back({widget, widget->geometry(), widget->isHidden()});
    };
    for (int side = 0; side < 2; ++side) {
        const auto& pane = panes[side];
        // The four controls take positions 0 to 3, which leaves the stretch from buildPane() last,
        // at 4.
        for (int at = 0; at < 4; ++at) {
            keep(pane.row[at]);
            rows_[side]->insertWidget(at, pane.row[at]);
            pane.row[at]->show();
        }
        keep(pane.view);
        keep(pane.verticalBar);
        areas_[side]->addWidget(pane.view, 0, 0);
        areas_[side]->addWidget(pane.verticalBar, 0, 1);
        if (pane.horizontalBar) {
            keep(pane.horizontalBar);
            areas_[side]->addWidget(pane.horizontalBar, 1, 0);
        }
        pane.view->setMinimumSize(120, 120);
        pane.view->setAlignment(Qt::AlignCenter); // a small picture in the middle of its pane
        pane.view->show();
        pane.view->fitRanges(); // which bars show
    }
    c.primaryNameBox->setMinimumWidth(c.primaryNameBox->width());
    c.secondaryNameBox->setMinimumWidth(c.secondaryNameBox->width());
}

void WorkspaceLayout::moveBackToClassic() {
    for (const Moved& moved : moved_) {
        // The parent comes first: the geometry is relative to the client, and a change of parent
        // hides the widget, so its visibility has to be set afterwards.
        moved.widget->setParent(classicClient_);
        moved.widget->setGeometry(moved.classicGeometry);
        moved.widget->setVisible(!moved.classicHidden);
    }
    moved_.clear();
    // Reparented controls land on top of those that never left. With A, B, C recorded and B moved,
    // the stack is now A, C, B; raising A, then B, then C gives A, B, C again.
    for (QWidget* widget : classicStacking_)
        widget->raise(); // the order the window made them in, later ones on top
    const MainWindowControls& c = window_.controls();
    for (PictureView* view : {c.primaryViewport, c.secondaryViewport}) {
        view->setMinimumSize(0, 0);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->fitRanges();
    }
}

void WorkspaceLayout::showDocks(bool shown) {
    for (QDockWidget* dock : {entriesDock_, paletteDock_, pictureDock_}) {
        // A disabled toggle keeps the Panels menu from opening a panel around the classic window.
        dock->toggleViewAction()->setEnabled(shown);
        dock->setVisible(shown);
    }
    for (QToolBar* bar : {mainToolBar_, pictureToolBar_}) {
        bar->toggleViewAction()->setEnabled(shown);
        bar->setVisible(shown);
    }
    thumbnailsAction_->setEnabled(shown);
}

void WorkspaceLayout::showWorkspace() {
    workspaceAction_->setChecked(true);
    if (arrangement_ == Arrangement::Workspace)
        return;
    arrangement_ = Arrangement::Workspace;
    // takeCentralWidget() hands the client over without deleting it. Calling setCentralWidget()
    // with the client still in place would delete it, along with the controls left in it.
    QWidget* client = window_.takeCentralWidget();
    client->setParent(&window_); // kept, out of sight, for the way back
    client->hide();
    moveIntoPanes();
    window_.setCentralWidget(splitter_);
    splitter_->show();
    ApplyCaptions(window_, true);
    for (QAction* action : mainToolBar_->actions())
        action->setToolTip(TipWithKey(*action));
    // Shows every dock and bar, including those the user had closed. restoreState() below hides
    // these again, so it has to come later.
    showDocks(true);
    const QByteArray state = settings_.dockState(WorkspaceName);
    // Grown before the docks are placed, so that stored or default widths apply to a window with
    // room for them.
    growForWorkspace();
    if (!state.isEmpty())
        window_.restoreState(state);
    else // the entries table shows its columns at first
        window_.resizeDocks({entriesDock_}, {EntriesDockWidth}, Qt::Horizontal);
    settings_.setWindowLayout(WorkspaceName);
    emit arrangementChanged(arrangement_);
}

void WorkspaceLayout::showClassic() {
    classicAction_->setChecked(true);
    if (arrangement_ == Arrangement::Classic)
        return;
    // Must come before arrangement_ changes, as saveDockState() stores nothing in the classic
    // arrangement, and before showDocks(false), or every panel would be saved as closed.
    saveDockState();
    arrangement_ = Arrangement::Classic;
    showDocks(false);
    QWidget* splitter = window_.takeCentralWidget();
    splitter->setParent(&window_);
    splitter->hide();
    moveBackToClassic();
    window_.setCentralWidget(classicClient_);
    classicClient_->show();
    ApplyCaptions(window_, false);
    for (QAction* action : mainToolBar_->actions())
        action->setToolTip(QString()); // the caption again, as before
    settings_.setWindowLayout(ClassicName);
    emit arrangementChanged(arrangement_);
}

// Only ever grows the window. With 1366 x 728 available, the wanted size becomes 1280 x 728, and a
// window of 900 x 900 turns into 1280 x 900: the screen limits the wish, not a height the window
// already has.
void WorkspaceLayout::growForWorkspace() {
    QSize wanted = WorkspaceSize;
    if (const QScreen* screen = window_.screen())
        wanted = wanted.boundedTo(screen->availableGeometry().size());
    if (window_.width() < wanted.width() || window_.height() < wanted.height())
        window_.resize(window_.size().expandedTo(wanted));
}

void WorkspaceLayout::saveDockState() {
    // Without this check, closing the window in the classic arrangement would overwrite the stored
    // dock state with one where every panel is hidden.
    if (arrangement_ == Arrangement::Workspace)
        settings_.setDockState(WorkspaceName, window_.saveState());
}

bool WorkspaceLayout::eventFilter(QObject* watched, QEvent* event) {
    // The filter runs before the window handles the close, while the docks still stand as the user
    // left them. Returning false passes every event on.
    if (watched == &window_ && event->type() == QEvent::Close)
        saveDockState();
    return false;
}

void WorkspaceLayout::setEntriesPanel(QWidget* panel) {
    // Fetched before setWidget(), which lets go of the old content without deleting it. The
    // comparison keeps a repeated call with the same panel from deleting the widget just set.
    QWidget* placeholder = entriesDock_->widget();
    entriesDock_->setWidget(panel);
    if (placeholder != panel)
        delete placeholder;
}

bool WorkspaceLayout::thumbnailsShown() const {
    return thumbnailsAction_->isChecked();
}

std::optional<int> WorkspaceLayout::transparentIndex() const {
    return transparentColour_->index();
}

// Hears of focus changes in the whole application. Focus on nothing, in a dock or on a previous or
// next button leaves the described view alone, so a panel can be used without changing its
// subject.
void WorkspaceLayout::followFocus(QWidget* now) {
    if (now == nullptr)
        return;
    const MainWindowControls& c = window_.controls();
    const auto holds = [now](const QWidget* nameBox, const QWidget* zoomBox, const QWidget* view) {
        return now == nameBox || now == zoomBox || now == view || view->isAncestorOf(now);
    };
    if (holds(c.primaryNameBox, c.primaryZoomBox, c.primaryViewport))
        setDescribedView(View::Primary);
    else if (holds(c.secondaryNameBox, c.secondaryZoomBox, c.secondaryViewport))
        setDescribedView(View::Secondary);
}

// Called for focus and pointer alike, so whichever reported last decides. Both panels are told
// together, so that they describe the same view.
void WorkspaceLayout::setDescribedView(View view) {
    describedView_ = view;
    palettePanel_->setMarkedView(view);
    pictureInfo_->setView(view);
}

} // namespace dat
