// The workspace arrangement of the main window, through the real widgets: the switch to and
// from the classic window, the docks and their places, the palette and picture panels.
#include "TwoPicturesFixture.h"

#include "ui/EditorSettings.h"
#include "ui/entries/EntriesPanel.h"
#include "ui/palette/PaletteGridWidget.h"
#include "ui/palette/PalettePanel.h"
#include "ui/tools/ToolManager.h"
#include "ui/workspace/PictureInfoPanel.h"
#include "ui/workspace/WorkspaceCaptions.h"
#include "ui/workspace/WorkspaceLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>

#include <cstdlib>
#include <map>
#include <set>

namespace dat::test {
namespace {

using View = EditorDocument::View;
using Arrangement = WorkspaceLayout::Arrangement;

// The tests drive the real main window: commands are triggered through their actions, found by
// object name, and results are read back from the widgets or the open document. The helpers hold
// what several tests share, so a renamed object breaks the lookups here and in the test bodies.
class WorkspaceTest : public TwoPicturesTest {
protected:
    WorkspaceLayout& workspace() const { return form->workspace(); }
    void trigger(const char* action) const { control<QAction>(action)->trigger(); }
    // Where every control of the classic client stands.
    std::map<QString, QRect> classicPlaces() const {
        // Keyed by object name, so two children sharing a name would leave one entry, the later
        // one found. The rectangles are relative to each widget's own parent, which makes them
        // independent of where the window stands on the screen.
        std::map<QString, QRect> places;
        // Unnamed children have no key to compare by, and names starting with "qt_" belong to
        // helper widgets that Qt creates itself, such as the viewport of a scroll area. Both are
        // left out.
        for (QWidget* widget : control<QWidget>("mainWindowClient")->findChildren<QWidget*>())
            if (!widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_"))
                places[widget->objectName()] = widget->geometry();
        return places;
    }
    // The keyboard focus into widget, as a click on it would put it.
    void focus(QWidget* widget) const {
        form->activateWindow();
        // Focus in an inactive window is only noted and no focus event arrives, so the wait must
        // come before setFocus. A failed assertion here leaves just this helper; the calling test
        // goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        widget->setFocus(Qt::MouseFocusReason);
    }
    // The grid itself turns the index into a point, so the tests don't depend on cell size or
    // column count. Pass Qt::ShiftModifier to extend from the current colour to a range.
    void clickCell(PaletteGridWidget& grid, int index, Qt::KeyboardModifiers held = Qt::NoModifier) {
        QTest::mouseClick(&grid, Qt::LeftButton, held, grid.cellCentre(index));
    }
};

TEST_F(WorkspaceTest, SwitchingKeepsTheArchivePicturesZoomsAndUndoHistory) {
    EXPECT_EQ(workspace().arrangement(), Arrangement::Classic); // the first start
    // The two views get different zooms, so a switch that mixed them up or gave both the same one
    // would be noticed.
    form->setViewZoom(View::Primary, 4);
    form->setViewZoom(View::Secondary, 2);
    // Cell (2, 2) of the secondary picture holds 9 before this, which is the value the undo after
    // the switch must bring back.
    paint(2, 2, 7);
    ASSERT_EQ(secondaryPixels().at(2, 2), 7);

    trigger("workspaceLayoutAction");
    ASSERT_EQ(workspace().arrangement(), Arrangement::Workspace);
    // Each arrangement has its own central widget, so its name tells which one is really
    // installed, beyond what arrangement() reports.
    EXPECT_EQ(form->centralWidget()->objectName(), "workspaceSplitter");
    // The same views, now in the panes, with the pictures, zooms and steps they had.
    EXPECT_TRUE(control<QWidget>("primaryPane")->isAncestorOf(form->controls().primaryViewport));
    EXPECT_TRUE(control<QWidget>("secondaryPane")->isAncestorOf(form->controls().secondaryNameBox));
    EXPECT_TRUE(form->controls().primaryViewport->isVisible());
    EXPECT_TRUE(archiveOpen());
    EXPECT_EQ(form->document().shownEntry(View::Primary), 2);
    EXPECT_EQ(form->document().shownEntry(View::Secondary), 3);
    EXPECT_EQ(form->zoom(), 4);
    EXPECT_EQ(form->secondaryZoom(), 2);
    // The small primary picture stands in the middle of its pane's view.
    QApplication::processEvents();
    // The canvas geometry is measured in its parent's coordinates and rect() starts at 0, 0, so
    // the two centres can be compared directly. One pixel of difference is allowed because spare
    // room may be odd: a canvas 16 wide in a client 101 wide starts at 42 and has its centre at
    // 49, while the client's is 50.
    const QRect canvas = form->controls().primaryView->geometry();
    const QRect inside = form->controls().primaryViewportClient->rect();
    EXPECT_LE(std::abs(canvas.center().x() - inside.center().x()), 1)
        << canvas.x() << " in " << inside.width();
    EXPECT_LE(std::abs(canvas.center().y() - inside.center().y()), 1)
        << canvas.y() << " in " << inside.height();
    trigger("undoAction"); // the paint made before the switch
    EXPECT_EQ(secondaryPixels().at(2, 2), 9);

    // Now the other direction: a step made in the workspace has to be undone and redone in the
    // classic window, on the same history.
    paint(3, 3, 7);
    trigger("classicLayoutAction");
    EXPECT_EQ(form->centralWidget()->objectName(), "mainWindowClient");
    EXPECT_EQ(secondaryPixels().at(3, 3), 7);
    trigger("undoAction");
    EXPECT_EQ(secondaryPixels().at(3, 3), 9);
    trigger("redoAction");
    EXPECT_EQ(secondaryPixels().at(3, 3), 7);
    EXPECT_EQ(form->zoom(), 4);
}

TEST_F(WorkspaceTest, TheClassicWindowComesBackAsItWasAtAnySize) {
    // The size is taken relative to the current one, so the places are compared at a size other
    // than the one the window opened with.
    const QSize grown = form->size() + QSize(160, 90);
    form->resize(grown);
    QApplication::processEvents();
    // Read after the events are processed, because the children get their final places only when
    // the resize has been delivered. The same wait comes before the second reading.
    const std::map<QString, QRect> before = classicPlaces();
    const QString previousCaption = control<QPushButton>("primaryPreviousButton")->text();

    trigger("workspaceLayoutAction");
    // Shows that the caption really changed. Without this, finding the old caption at the end
    // would prove nothing about restoring it.
    EXPECT_EQ(control<QPushButton>("primaryPreviousButton")->text(), "Previous");
    form->resize(grown + QSize(300, 200)); // the workspace at a size of its own
    QApplication::processEvents();
    trigger("classicLayoutAction");
    // The window goes back to the first size before the comparison, since the places depend on the
    // window size and the workspace was left 300 by 200 larger.
    form->resize(grown);
    QApplication::processEvents();

    // Comparing whole maps also catches a control that is missing from the classic client
    // afterwards, or one left behind in it, as well as one that moved.
    EXPECT_EQ(classicPlaces(), before);
    EXPECT_EQ(control<QPushButton>("primaryPreviousButton")->text(), previousCaption);
    for (const char* hidden : {"entriesDock", "paletteDock", "pictureDock", "mainToolBar"})
        EXPECT_FALSE(control<QWidget>(hidden)->isVisible()) << hidden;
    EXPECT_FALSE(control<QAction>("palettePanelAction")->isEnabled());
}

TEST_F(WorkspaceTest, CaptionsFollowTheArrangementFromOneTable) {
    trigger("workspaceLayoutAction");
    // The loop runs over the table itself, so a pair added there is checked without a change here.
    // Each name in it must belong to an object in the window that has a "text" property; buttons,
    // labels and actions all do, and reading it as a property spares a cast for each type.
    for (const CaptionPair& pair : CaptionPairs()) {
        QObject* named = form->findChild<QObject*>(pair.objectName);
        ASSERT_NE(named, nullptr) << pair.objectName;
        EXPECT_EQ(named->property("text").toString(), pair.workspace);
    }
    // The tool bar's tips name the keys.
    EXPECT_EQ(control<QAction>("penAction")->toolTip(), "Pen (P)");
    EXPECT_EQ(control<QAction>("replaceColourAction")->toolTip(), "Replace colour (C)");
    trigger("classicLayoutAction");
    // This pass uses the pointers unchecked because the first loop has already asserted that every
    // name is found.
    for (const CaptionPair& pair : CaptionPairs())
        EXPECT_EQ(form->findChild<QObject*>(pair.objectName)->property("text").toString(), pair.classic);
}

TEST_F(WorkspaceTest, DocksAndTheArrangementAreRestoredInANewWindow) {
    trigger("workspaceLayoutAction");
    // The action toggles the panel: this trigger closes it, and the same action opens it again at
    // the end of the test.
    control<QAction>("picturePanelAction")->trigger(); // closed
    auto* palette = control<QDockWidget>("paletteDock");
    form->addDockWidget(Qt::LeftDockWidgetArea, palette);
    // The window is closed before it is destroyed, so it gets its close event, as when a user
    // quits.
    form->close();
    form.reset();

    // The first window is gone by now, so whatever the new one shows of the old arrangement must
    // have come from stored settings.
    form = std::make_unique<MainWindow>(TestSettings(folder.path()), prompts);
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->workspace().arrangement(), Arrangement::Workspace);
    // The menu's check mark has to follow the restored arrangement too, not only the widgets.
    EXPECT_TRUE(control<QAction>("workspaceLayoutAction")->isChecked());
    EXPECT_FALSE(control<QDockWidget>("pictureDock")->isVisible());
    EXPECT_TRUE(control<QDockWidget>("paletteDock")->isVisible());
    EXPECT_EQ(form->dockWidgetArea(control<QDockWidget>("paletteDock")), Qt::LeftDockWidgetArea);
    // Closed panels come back from View > Panels.
    control<QAction>("picturePanelAction")->trigger();
    EXPECT_TRUE(control<QDockWidget>("pictureDock")->isVisible());
}

TEST_F(WorkspaceTest, ThePicturePanelDescribesTheFocusedView) {
    trigger("workspaceLayoutAction");
    const PictureInfoPanel& panel = workspace().pictureInfoPanel();
    // The table counts from 0, while the panel shows a number counted from 1: index 3 appears as
    // "number 4".
    const IndexRow& secondaryPlace = doc().IndexTable[3];
    focus(form->controls().secondaryNameBox);
    EXPECT_EQ(panel.value(PictureInfoPanel::ViewRow), "Secondary");
    EXPECT_EQ(panel.value(PictureInfoPanel::EntryRow), "u001RLEi (number 4)");
    EXPECT_EQ(panel.value(PictureInfoPanel::TagRow), "RLEi");
    EXPECT_EQ(panel.value(PictureInfoPanel::DimensionsRow), "6 x 5");
    EXPECT_EQ(panel.value(PictureInfoPanel::FlagsRow), "0, 0, 0, 0");
    EXPECT_EQ(panel.value(PictureInfoPanel::PaletteRow), "pal0 (drawn with 0: pal0CPal)");
    // Offset and length are compared with the loaded index row, so the test holds wherever the
    // builder places the chunk. The size further down comes from the picture's own header instead,
    // a different source from the index length.
    EXPECT_EQ(panel.value(PictureInfoPanel::OffsetRow), QString::number(secondaryPlace.offset));
    EXPECT_EQ(panel.value(PictureInfoPanel::LengthRow), QString("%1 bytes").arg(secondaryPlace.length));
    EXPECT_EQ(panel.value(PictureInfoPanel::SizeRow),
              QString("%1 bytes").arg(form->document().header(View::Secondary)->size));

    // Moving the focus is enough to make the panel describe the other picture; no reload or
    // refresh is asked for.
    focus(form->controls().primaryNameBox);
    EXPECT_EQ(panel.value(PictureInfoPanel::DimensionsRow), "4 x 3");
    EXPECT_EQ(panel.value(PictureInfoPanel::OffsetRow), QString::number(doc().IndexTable[2].offset));
}

TEST_F(WorkspaceTest, ThePalettePanelPicksMarksAndEditsColours) {
    trigger("workspaceLayoutAction");
    PalettePanel& panel = workspace().palettePanel();
    PaletteGridWidget& grid = panel.grid();
    focus(form->controls().primaryNameBox);
    // One bit for each palette index that occurs in the focused picture. The primary picture uses
    // 7 and 9, the secondary only 9, so the marks must change with the focus.
    std::bitset<256> primaryUses;
    primaryUses.set(7).set(9);
    EXPECT_EQ(grid.used(), primaryUses);
    focus(form->controls().secondaryNameBox);
    EXPECT_EQ(grid.used(), std::bitset<256>().set(9));

    // Another palette chosen, then a click: the current colour is of that palette.
    auto* paletteChooser = control<QComboBox>("paletteChooser");
    ASSERT_EQ(paletteChooser->count(), 2);
    paletteChooser->setCurrentIndex(1);
    // QComboBox sends activated only when a user chooses an item, and setCurrentIndex alone
    // doesn't count as that. The signal is therefore sent by hand, after the index is set.
    emit paletteChooser->activated(1);
    clickCell(grid, 37);
    EXPECT_EQ(form->currentColour().index(), 37);
    EXPECT_EQ(form->currentColour().palette(), 1);
    EXPECT_EQ(text("colourNumberBox"), " 37"); // as a pick from the classic grid shows it
    EXPECT_EQ(grid.current(), 37);
    // Index 37 should read "37: 37, 218, 18": the index, 255 less the index, and half of it in
    // whole numbers.
    EXPECT_EQ(caption("paletteColourLabel").toStdString(),
              QString("37: %1, %2, %3").arg(37).arg(255 - 37).arg(37 / 2).toStdString());

    // Shift and a click: from the current colour to there.
    QSignalSpy ranges(&panel, &PalettePanel::rangeSelected);
    // The spy has to exist before this click to record the signal. The range runs from the current
    // colour 37 to 40, both ends included, and the signal carries palette 1 first.
    clickCell(grid, 40, Qt::ShiftModifier);
    ASSERT_EQ(ranges.count(), 1);
    EXPECT_EQ(ranges.at(0), (QList<QVariant>{1, 37, 40}));
    EXPECT_EQ(panel.selectedRange(), std::make_pair(37, 40));

    // A double click edits the colour of the palette shown, as one step.
    prompts.colour = [](const QColor&) { return QColor(1, 2, 3); };
    // The prompt replaced above answers with a fixed colour at once, so no dialog opens and the
    // double click can be checked right after it returns.
    QTest::mouseDClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.cellCentre(5));
    EXPECT_EQ(doc().PaletteRGB[1][5], (Rgb{1, 2, 3}));
    trigger("undoAction");
    // One undo gives the old colour back, which shows that the edit made a single step.
    EXPECT_EQ(doc().PaletteRGB[1][5], RampPalette()[5]);
}

// The view's picture as the screen shows it, in its cells' colours.
QImage Grabbed(PictureCanvas& canvas) {
    // A grabbed pixmap's pixel format depends on the platform. Converted to RGB32, its pixels are
    // opaque and can be compared with qRgb values.
    return canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(WorkspaceTest, ATransparentColourShowsAsACheckerboardOnlyOnScreen) {
    // At zoom 8 each cell is 8 pixels wide, enough to look at its inside apart from the grid
    // lines.
    form->setViewZoom(View::Primary, 8);
    QTest::mouseClick(form->controls().storeAsBitmapButton, Qt::LeftButton);
    // The reference export, made while no transparent colour is set. The later export must match
    // it byte for byte.
    const std::string stored = ReadWholeFile(folder / "u000RLEi.png");
    ASSERT_FALSE(stored.empty());

    // Stands in for the user in the dialog: it fills the spin box and accepts, so the command
    // carries on as after OK.
    prompts.ownDialog = [](QDialog& dialog) {
        dialog.findChild<QSpinBox*>("transparentIndexBox")->setValue(9);
        return QDialog::Accepted;
    };
    trigger("transparentColourAction");
    EXPECT_EQ(workspace().transparentIndex(), 9);
    const QImage shown = Grabbed(*form->controls().primaryView);
    // Cell (3, 2) holds 9: two shades of a checkerboard, neither its colour; cell (1, 1) is 7.
    // (Inside the pixel grid's lines.)
    const QRect cell(17, 9, 7, 7);
    // Cells count from 1, so cell (3, 2) begins at ((3 - 1) * 8, (2 - 1) * 8) = (16, 8). Leaving
    // out one pixel of grid line gives 17 to 23 across and 9 to 15 down. Collecting the distinct
    // colours proves both shades are there and nothing else.
    std::set<QRgb> seen;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            seen.insert(shown.pixel(x, y));
    EXPECT_EQ(seen, (std::set<QRgb>{qRgb(255, 255, 255), qRgb(0xB4, 0xB4, 0xB4)}));
    EXPECT_EQ(shown.pixel(3, 3), qRgb(10, 20, 30));
    // The secondary picture consists of index 9 alone, so its corner shows the white shade: the
    // setting acts on both views.
    EXPECT_EQ(Grabbed(*form->controls().secondaryView).pixel(3, 3) & 0xFFFFFF, 0xFFFFFFu);

    // With the first file removed, what is read next can only come from the second export.
    std::filesystem::remove(folder / "u000RLEi.png");
    QTest::mouseClick(form->controls().storeAsBitmapButton, Qt::LeftButton);
    EXPECT_EQ(ReadWholeFile(folder / "u000RLEi.png"), stored);

    // Remembered for this archive.
    openFromMenu("ART.DAT");
    EXPECT_EQ(workspace().transparentIndex(), 9);
    prompts.ownDialog = [](QDialog& dialog) {
        // The box has no empty state, so -1 stands for no transparent colour and reaches the
        // workspace as nullopt.
        dialog.findChild<QSpinBox*>("transparentIndexBox")->setValue(-1); // "none"
        return QDialog::Accepted;
    };
    trigger("transparentColourAction");
    EXPECT_EQ(workspace().transparentIndex(), std::nullopt);
    // The stored value is looked up by the archive's path. It must be cleared as well, or the old
    // index would return at the next opening.
    EXPECT_EQ(form->settings().transparentIndex(QString::fromStdString((folder / "ART.DAT").string())),
              std::nullopt);
}

} // namespace
} // namespace dat::test

namespace dat::test {
namespace {

// The entries table's rows of entries (0-based), selected as a user selects them.
void SelectRows(QTableView& table, const std::vector<int>& entries) {
    // Each select call below adds to the selection, so the old one has to go first. The Rows flag
    // widens the single cell given to its whole row, and {1, 3} leaves row 2 unselected.
    table.clearSelection();
    for (int entry : entries)
        table.selectionModel()->select(table.model()->index(entry, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

TEST_F(WorkspaceTest, TheEntriesTableShowsEditsAndReordersWithTheEntryListsActions) {
    trigger("workspaceLayoutAction");
    auto* table = control<QTableView>("entriesTable");
    ASSERT_NE(table, nullptr);
    // pal0, pal1, u000, u001: a double click shows u001 in the primary view, with Ctrl in the secondary.
    const auto activate = [&](int entry, Qt::KeyboardModifiers held) {
        // visualRect answers in viewport coordinates, which is why the double click is sent to the
        // viewport and not to the table.
        const QRect row = table->visualRect(table->model()->index(entry, 2));
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, held, row.center());
    };
    activate(3, Qt::NoModifier);
    EXPECT_EQ(form->document().shownEntry(View::Primary), 3);
    activate(2, Qt::ControlModifier);
    EXPECT_EQ(form->document().shownEntry(View::Secondary), 2);

    // Delete of two rows is one rewrite and one undo step, which gives the file back.
    const std::string before = ReadWholeFile(folder / "ART.DAT");
    // Kept as a starting count, so the checks below don't depend on how many steps came before.
    const int steps = form->document().undoStack().count();
    SelectRows(*table, {1, 3});
    QAction* deleteAction = nullptr;
    // The search stays inside the entries panel, so an action of the same name elsewhere in the
    // window isn't taken by mistake.
    for (QAction* action : control<QWidget>("entriesPanel")->findChildren<QAction*>())
        if (action->objectName() == "deleteEntryAction")
            deleteAction = action;
    ASSERT_NE(deleteAction, nullptr);
    EXPECT_TRUE(deleteAction->isEnabled());
    deleteAction->trigger();
    // Four entries less two; the single added step shows that both rows went in one command.
    EXPECT_EQ(doc().EntryCount, 2);
    EXPECT_EQ(form->document().undoStack().count(), steps + 1);
    trigger("undoAction");
    EXPECT_EQ(ReadWholeFile(folder / "ART.DAT"), before);

    // A drag asks for a move, which changes only the index order.
    emit control<EntriesPanel>("entriesPanel")->moveRequested({3}, 0);
    EXPECT_EQ(doc().EntryNames[0], "u001RLEi");
    // An undone step stays counted until a new one replaces it, so the total is the same as after
    // the delete.
    EXPECT_EQ(form->document().undoStack().count(), steps + 1); // the delete was undone, the move is one
}

TEST_F(WorkspaceTest, TheGradientFillsThePaletteGridsRangeAndTheBackgroundColourIsTheCurrentOne) {
    trigger("workspaceLayoutAction");
    auto& grid = *control<PaletteGridWidget>("paletteGridWidget");
    clickCell(grid, 10);
    clickCell(grid, 14, Qt::ShiftModifier);
    // Accepts the dialog with whatever it proposes, so the colours at both ends come from the
    // range picked in the grid.
    prompts.ownDialog = [](QDialog&) { return QDialog::Accepted; };
    trigger("gradientAction");
    const Palette& shown = doc().PaletteRGB[static_cast<size_t>(form->currentColour().palette())];
    // Entry 12 lies midway between 10 and 14, so each channel must be their mean. Half a unit is
    // allowed for rounding: ends of 10 and 15 give 12.5, and both 12 and 13 pass.
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(shown[12][static_cast<size_t>(channel)],
                    (shown[10][static_cast<size_t>(channel)] + shown[14][static_cast<size_t>(channel)]) / 2.0,
                    0.5)
            << channel;

    // The number typed in the box becomes the current colour, which the command then takes as
    // background.
    setText("colourNumberBox", "9");
    trigger("backgroundColourAction");
    EXPECT_EQ(form->tools().options().background, 9);
}

TEST_F(WorkspaceTest, EscapeClosesAFloatingPanelOnly) {
    trigger("workspaceLayoutAction");
    auto* dock = control<QDockWidget>("paletteDock");
    auto* paletteChooser = control<QWidget>("paletteChooser");
    focus(paletteChooser);
    // While the panel is docked, Escape must leave it open. The same key on the same control
    // closes it once it floats.
    QTest::keyClick(paletteChooser, Qt::Key_Escape);
    EXPECT_TRUE(dock->isVisible());
    dock->setFloating(true);
    QApplication::setActiveWindow(dock); // the offscreen platform activates no second window itself
    // A floating dock is a window of its own, so the focus is set again after that window has
    // become active.
    paletteChooser->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(paletteChooser, Qt::Key_Escape);
    EXPECT_FALSE(dock->isVisible());
}

} // namespace
} // namespace dat::test
