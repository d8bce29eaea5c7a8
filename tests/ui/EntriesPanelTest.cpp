// The entries panel through its widgets: the table's columns, sorting, the name and type
// filters, selecting several rows, double clicks, dragging rows, following the document's
// changes, and thumbnails made off the interface thread for the rows in sight only.
#include "EditorFixture.h"

#include "archive/EntryLookup.h"
#include "ui/EditorDocument.h"
#include "ui/entries/EntriesModel.h"
#include "ui/entries/EntriesPanel.h"
#include "ui/entries/ThumbnailLoader.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <QThread>

#include <memory>
#include <utility>

namespace dat::test {
namespace {

using Column = EntriesModel::Column;

// Entry 0 and 3 are palettes, 4 is text; the pictures name pal0, pal1 and a palette that
// does not exist.
ArchiveBuilder SmallArchive() {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());                                                          // 0
    // EncodedRows counts x and y from 1, so the first pixel is 1 * 10 + 1 = 11 and the last 5 * 10
    // + 4 = 54. Each pixel has a colour of its own, which lets the thumbnail tests tell which one
    // they look at and whether the picture was mirrored.
    archive.image("u000", "pal0", 5, 4, EncodedRows(5, 4, [](int x, int y) { return x * 10 + y; })); // 1
    archive.image("b001", "pal1", 3, 2, EncodedRows(3, 2, [](int x, int) { return x; }));            // 2
    archive.palette("pal1", RampPalette());                                                          // 3
    archive.chunk("noteTEXT", "some text");                                                          // 4
    archive.image("zzzz", "none", 2, 2, EncodedRows(2, 2, [](int, int) { return 7; }));              // 5
    return archive;
}

// count pictures "p000".. of 4 x 4 pixels, picture i of colour 100 + i % 100.
ArchiveBuilder ManyPictures(int count) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    for (int i = 0; i < count; ++i) {
        // Room for "p", three digits and the closing zero, so the names stay whole and distinct
        // for up to 1000 pictures. The palette is entry 0, which makes picture i entry i + 1.
        char name[5];
        std::snprintf(name, sizeof name, "p%03d", i);
        archive.image(name, "pal0", 4, 4, EncodedRows(4, 4, [i](int, int) { return 100 + i % 100; }));
    }
    return archive;
}

class EntriesPanelTest : public ::testing::Test {
protected:
    EntriesPanelTest() { TestApplication(); }

    // Builds the panel only once the document holds the archive, then waits until the window is
    // really on screen, since row positions and thumbnails depend on what is in sight. A failed
    // ASSERT here leaves only this function, not the test that called it.
    void open(const ArchiveBuilder& archive) {
        archivePath = folder / "ART.DAT";
        archive.writeTo(archivePath);
        ASSERT_EQ(document.open(archivePath), "");
        panel = std::make_unique<EntriesPanel>(document);
        panel->resize(600, 300);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    QTableView* table() const { return panel->findChild<QTableView*>("entriesTable"); }
    QAbstractItemModel* rows() const { return table()->model(); }
    QString cell(int row, Column column) const { return rows()->index(row, column).data().toString(); }
    // The entries the table lists, top to bottom.
    std::vector<int> listed() const {
        // The number column counts from 1 and entries from 0. Reading the number back gives the
        // entry whatever the sort or filter, where the row alone would not.
        std::vector<int> entries;
        for (int row = 0; row < rows()->rowCount(); ++row)
            entries.push_back(rows()->index(row, Column::NumberColumn).data().toInt() - 1);
        return entries;
    }
    // typeChoice is the position in the type box: 0 for all, then pictures, palettes and other.
    // Both filters are set on each call, so nothing is left over from an earlier one.
    void filterBy(const QString& pattern, int typeChoice) {
        panel->findChild<QLineEdit*>("entriesFilterBox")->setText(pattern);
        panel->findChild<QComboBox*>("entriesTypeFilter")->setCurrentIndex(typeChoice);
    }
    // Gives -1 when the filter hides the entry. Tests go through this instead of using the entry
    // as the row, because the two agree only while the table is unfiltered and in index order.
    int rowOf(int entry) const {
        for (int row = 0; row < rows()->rowCount(); ++row)
            if (rows()->index(row, Column::NumberColumn).data().toInt() == entry + 1)
                return row;
        return -1;
    }
    int entryAtTop() const {
        return rows()->index(table()->rowAt(0), Column::NumberColumn).data().toInt() - 1;
    }
    // In the viewport's coordinates, so mouse events must be sent to table()->viewport() and not
    // to the table, whose origin also takes in the headers.
    QPoint centreOfRow(int row) const {
        return table()->visualRect(rows()->index(row, Column::NameColumn)).center();
    }
    // A null image means that no thumbnail is there, either not yet or not at all. Tests poll this
    // for the first case; for the second they wait until another entry has its thumbnail.
    QImage thumbnailOf(int entry) const {
        const QVariant shown = rows()->index(rowOf(entry), Column::ThumbnailColumn).data(Qt::DecorationRole);
        return shown.isValid() ? shown.value<QPixmap>().toImage() : QImage();
    }

    // Members are destroyed in reverse order: the panel goes before the document it was given, and
    // the folder with the archive goes last.
    TempFolder folder;
    std::filesystem::path archivePath;
    EditorDocument document;
    std::unique_ptr<EntriesPanel> panel;
};

TEST_F(EntriesPanelTest, EachEntryShowsItsNumberNameTypeSizePaletteAndDimensions) {
    open(SmallArchive());
    QStringList captions;
    for (int column = 0; column < rows()->columnCount(); ++column)
        captions << rows()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(captions,
              QStringList({"Thumbnail", "Number", "Name", "Type", "Size", "Palette", "Width x height"}));

    // A picture shows the palette entry its field names, or the field when it names none;
    // other entries show no palette and no dimensions.
    const struct {
        // Also used as the row below, which holds because the freshly opened table is in index
        // order and unfiltered. Entry 1's field "pal0" finds the entry pal0CPal; entry 5's field
        // "none" finds no entry and is shown as it is.
        int entry;
        QStringList texts; // number, name, type, palette, width x height
    } expected[] = {
        {0, {"1", "pal0CPal", "CPal", "", ""}},
        {1, {"2", "u000RLEi", "RLEi", "pal0CPal", "5 x 4"}},
        {2, {"3", "b001RLEi", "RLEi", "pal1CPal", "3 x 2"}},
        {4, {"5", "noteTEXT", "TEXT", "", ""}},
        {5, {"6", "zzzzRLEi", "RLEi", "none", "2 x 2"}},
    };
    ASSERT_EQ(rows()->rowCount(), 6);
    for (const auto& [entry, texts] : expected) {
        EXPECT_EQ(QStringList({cell(entry, Column::NumberColumn), cell(entry, Column::NameColumn),
                               cell(entry, Column::TypeColumn), cell(entry, Column::PaletteColumn),
                               cell(entry, Column::DimensionsColumn)}),
                  texts)
            << "entry " << entry;
        // The size is compared as a number with the length in the document's index, so this test
        // does not depend on how long an encoded picture turns out.
        EXPECT_EQ(cell(entry, Column::SizeColumn).toLongLong(),
                  document.tables().IndexTable[static_cast<size_t>(entry)].length);
    }
    EXPECT_TRUE(table()->isColumnHidden(Column::ThumbnailColumn));
}

TEST_F(EntriesPanelTest, NamesWithBytesBeyondAsciiShowOneCharacterAByte) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    // The byte E9 followed by "t" is not valid UTF-8, so decoding the name that way would lose
    // characters. As Latin-1 each of the eight bytes, the control byte 01 included, becomes one
    // character.
    archive.image("\xE9t\xE9\x01", "pal0", 1, 1, EncodedRows(1, 1, [](int, int) { return 1; }));
    open(archive);
    EXPECT_EQ(cell(1, Column::NameColumn), QString::fromLatin1("\xE9t\xE9\x01RLEi"));
}

TEST_F(EntriesPanelTest, SortsSizesAsNumbersAndNamesAsBytes) {
    open(SmallArchive());
    QHeaderView* header = table()->horizontalHeader();
    // Compared as text, "9" would come after sizes that begin with a smaller digit, such as the
    // palettes' two thousand; compared as numbers it comes first.
    header->setSortIndicator(Column::SizeColumn, Qt::AscendingOrder);
    // 9 bytes of text before the pictures' few dozen, the palettes' two thousand last
    // (equal sizes in index order).
    const std::vector<int> bySize = listed();
    ASSERT_EQ(bySize.size(), 6u);
    EXPECT_EQ(bySize.front(), 4);
    EXPECT_EQ(std::vector<int>(bySize.end() - 2, bySize.end()), std::vector<int>({0, 3}));
    for (int row = 1; row < rows()->rowCount(); ++row)
        EXPECT_LE(cell(row - 1, Column::SizeColumn).toLongLong(), cell(row, Column::SizeColumn).toLongLong());

    header->setSortIndicator(Column::NameColumn, Qt::DescendingOrder);
    // Descending by name: zzzzRLEi, u000RLEi, pal1CPal, pal0CPal, noteTEXT, b001RLEi.
    EXPECT_EQ(listed(), std::vector<int>({5, 1, 3, 0, 4, 2}));
    header->setSortIndicator(Column::DimensionsColumn, Qt::AscendingOrder);
    // Entries without dimensions come first and keep their index order 0, 3, 4; then the pictures
    // of 2 x 2, 3 x 2 and 5 x 4.
    EXPECT_EQ(listed(), std::vector<int>({0, 3, 4, 5, 2, 1}));
}

TEST_F(EntriesPanelTest, FiltersByANamePatternAsDatToolTakesItAndByType) {
    open(SmallArchive());
    // The values are the positions in the type filter's box, so their order must follow the box.
    enum { All, Pictures, Palettes, Other };
    const struct {
        QString pattern;
        int type;
        std::vector<int> entries;
    } cases[] = {
        {"", All, {0, 1, 2, 3, 4, 5}},
        {"u000", All, {1}},        // completed with "RLEi"
        {"u00", All, {}},          // a plain name is matched whole
        {"*", All, {1, 2, 5}},     // "*RLEi"
        {"pal?CPal", All, {0, 3}}, // eight characters: taken as they stand
        {"[bz]*", All, {2, 5}},
        {"U000", All, {}}, // case counts
        {"", Pictures, {1, 2, 5}},
        {"", Palettes, {0, 3}},
        {"", Other, {4}},
        {"*", Palettes, {}},
        {"[!u]*", Pictures, {2, 5}},
    };
    // The two filters must both let an entry through. "*" stands for "*RLEi" and so finds pictures
    // only, which leaves nothing when the type is set to palettes; an empty pattern leaves the
    // choice to the type alone.
    for (const auto& [pattern, type, entries] : cases) {
        filterBy(pattern, type);
        EXPECT_EQ(listed(), entries) << pattern.toStdString() << " type " << type;
    }
}

TEST_F(EntriesPanelTest, SelectedEntriesAreInIndexOrderWhateverTheSort) {
    open(SmallArchive());
    // The rows now hold the entries 5, 1, 3, 0, 4, 2, so the clicks below select rows 0 and 5.
    table()->horizontalHeader()->setSortIndicator(Column::NameColumn, Qt::DescendingOrder);
    QWidget* viewport = table()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centreOfRow(rowOf(5)));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centreOfRow(rowOf(2)));
    EXPECT_EQ(panel->selectedEntries(), std::vector<int>({2, 5}));
    // Shift adds the rows from the last click on, in the table's order.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, centreOfRow(rowOf(0)));
    // Shift runs from row 5, the last one clicked, up to row 3, which takes in the entries 2, 4
    // and 0. Entry 5 stays selected from the first click, and the result is still in index order.
    EXPECT_EQ(panel->selectedEntries(), std::vector<int>({0, 2, 4, 5}));
}

TEST_F(EntriesPanelTest, ADoubleClickActivatesTheEntryForThePrimaryViewAndWithCtrlForTheSecondary) {
    open(SmallArchive());
    // Sorted by name, entry 2 stands in row 0, so a signal that carried the row instead of the
    // entry would be noticed.
    table()->horizontalHeader()->setSortIndicator(Column::NameColumn, Qt::AscendingOrder);
    std::vector<std::pair<int, bool>> activated;
    QObject::connect(panel.get(), &EntriesPanel::entryActivated,
                     [&](int entry, bool secondary) { activated.emplace_back(entry, secondary); });
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, centreOfRow(rowOf(5)));
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOfRow(rowOf(2)));
    EXPECT_EQ(activated, (std::vector<std::pair<int, bool>>{{5, false}, {2, true}}));
}

TEST_F(EntriesPanelTest, TheContextMenuOffersTheGivenActionsForTheRowUnderThePointer) {
    open(SmallArchive());
    QAction rename("Rename...");
    QAction remove("Delete");
    panel->setContextActions({&rename, &remove});
    // Entry 1 is selected beforehand so that the request over entry 4 has a selection to replace.
    table()->selectRow(1);
    auto* menu = panel->findChild<QMenu*>("entriesMenu");
    ASSERT_NE(menu, nullptr);

    // A row outside the selection becomes the selection; one inside keeps it whole.
    emit table()->customContextMenuRequested(centreOfRow(rowOf(4)));
    EXPECT_EQ(panel->selectedEntries(), std::vector<int>({4}));
    EXPECT_EQ(menu->actions(), QList<QAction*>({&rename, &remove}));
    menu->hide();
    // Ctrl adds entry 5 to entry 4. The second request then falls inside the selection, which must
    // keep both.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOfRow(rowOf(5)));
    emit table()->customContextMenuRequested(centreOfRow(rowOf(5)));
    EXPECT_EQ(panel->selectedEntries(), std::vector<int>({4, 5}));
    menu->hide();
}

TEST_F(EntriesPanelTest, RowsDroppedBetweenOthersAskForAMoveOnlyInIndexOrderAndUnfiltered) {
    open(SmallArchive());
    std::vector<std::pair<std::vector<int>, int>> moves;
    QObject::connect(
        panel.get(), &EntriesPanel::moveRequested,
        [&](const std::vector<int>& entries, int before) { moves.emplace_back(entries, before); });
    // Does what a view does on a drop: the model is asked first whether it takes the data, and
    // only then is it given the data. Column 0 with an invalid parent means a drop between rows,
    // before the given one.
    const auto drop = [this](std::vector<int> entries, int row) {
        QModelIndexList dragged;
        for (int entry : entries)
            dragged << rows()->index(rowOf(entry), Column::NameColumn);
        // mimeData hands its result over to the caller, so it is owned here.
        const std::unique_ptr<QMimeData> data(rows()->mimeData(dragged));
        const bool accepted = rows()->canDropMimeData(data.get(), Qt::MoveAction, row, 0, {}) &&
                              rows()->dropMimeData(data.get(), Qt::MoveAction, row, 0, {});
        // Runs what the drop left in the event queue, so that a move request sent from there is
        // counted too before the caller looks at the list.
        QCoreApplication::processEvents();
        return accepted;
    };
    EXPECT_TRUE(drop({4, 5}, 1));
    EXPECT_TRUE(drop({0}, rows()->rowCount())); // below the last row: to the end
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], std::make_pair(std::vector<int>({4, 5}), 1));
    // There is no entry to move in front of when the drop is below the last row, so the signal
    // carries NoEntry and not the row count of 6.
    EXPECT_EQ(moves[1], std::make_pair(std::vector<int>({0}), NoEntry));

    // In any order but the index's, or with rows hidden, a gap between two rows names no single
    // place in the index, so the drop is refused and dragging is off.
    table()->horizontalHeader()->setSortIndicator(Column::SizeColumn, Qt::AscendingOrder);
    EXPECT_FALSE(drop({4}, 1));
    EXPECT_FALSE(table()->dragEnabled());
    table()->horizontalHeader()->setSortIndicator(Column::NumberColumn, Qt::AscendingOrder);
    filterBy("*", 0);
    EXPECT_FALSE(drop({1}, 0));
    filterBy("", 0);
    EXPECT_TRUE(table()->dragEnabled());
    // Still the two moves from above: the refused drops asked for nothing.
    EXPECT_EQ(moves.size(), 2u);
}

TEST_F(EntriesPanelTest, RowsAndSelectionFollowARenameADeleteAndTheirUndo) {
    open(SmallArchive());
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, centreOfRow(rowOf(4)));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOfRow(rowOf(5)));

    // Removing entry 2 moves the later ones down by one: pal1CPal becomes 2, and the selected 4
    // and 5 become 3 and 4. The selection must follow the entries and not stay on the old numbers.
    document.deleteEntry(2);
    EXPECT_EQ(rows()->rowCount(), 5);
    EXPECT_EQ(cell(rowOf(2), Column::NameColumn), "pal1CPal");
    EXPECT_EQ(panel->selectedEntries(), std::vector<int>({3, 4}));

    document.renameEntry(4, "abcd");
    EXPECT_EQ(cell(rowOf(4), Column::NameColumn), "abcdRLEi");
    EXPECT_EQ(panel->selectedEntries(), std::vector<int>({3, 4}));

    // The first undo takes back the rename, the second the delete, after which the selected
    // entries are 4 and 5 again.
    document.undo();
    document.undo();
    EXPECT_EQ(rows()->rowCount(), 6);
    EXPECT_EQ(cell(rowOf(2), Column::NameColumn), "b001RLEi");
    EXPECT_EQ(cell(rowOf(5), Column::NameColumn), "zzzzRLEi");
    EXPECT_EQ(panel->selectedEntries(), std::vector<int>({4, 5}));
}

TEST_F(EntriesPanelTest, APaletteChangeShowsInItsRow) {
    open(SmallArchive());
    // The second argument counts palettes, not entries: palette 1 is pal1, which is entry 3 of
    // this archive.
    document.setImagePalette(1, 1);
    EXPECT_EQ(cell(rowOf(1), Column::PaletteColumn), "pal1CPal");
}

TEST_F(EntriesPanelTest, ThumbnailsArriveForTheRowsInSightAndFollowAWrite) {
    open(SmallArchive());
    panel->resize(600, 500); // every row in sight
    panel->setThumbnailsShown(true);
    EXPECT_FALSE(table()->isColumnHidden(Column::ThumbnailColumn));
    // u000 is 5 x 4: nine times as large it fills 45 of the 48 pixels' width, centred.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnailOf(1).isNull(); }));
    QImage shown = thumbnailOf(1);
    EXPECT_EQ(shown.size(), QSize(48, 48));
    // The enlarged picture is 45 x 36 in a square of 48, so its top left corner is at ((48 - 45) /
    // 2, (48 - 36) / 2) = (1, 6). That is the picture's first pixel, of colour 11.
    EXPECT_EQ(shown.pixel(1, 6), RampColour(11));
    // (45 - 1) / 9 = 4 and (41 - 6) / 9 = 3 lead to the fifth column of the fourth row, the last
    // pixel, of colour 54.
    EXPECT_EQ(shown.pixel(45, 41), RampColour(54));
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    // This picture names a palette that does not exist and is still drawn, in the ramp's colours
    // as the next test of it below relies on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnailOf(5).isNull(); }));
    EXPECT_TRUE(thumbnailOf(4).isNull()); // no picture

    // Mirrored, the picture's thumbnail is made again.
    document.mirrorEntries({1});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !thumbnailOf(1).isNull() && thumbnailOf(1).pixel(1, 6) == RampColour(51); }));

    // The transparent index is drawn as a checkerboard of two greys.
    panel->setTransparentIndex(7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnailOf(5).isNull(); }));
    const QImage checked = thumbnailOf(5);
    EXPECT_NE(checked.pixel(0, 0), RampColour(7));
    // Four pixels to the right lies a square of the other grey; four more down it is the first
    // grey again.
    EXPECT_NE(checked.pixel(0, 0), checked.pixel(4, 0));
    EXPECT_EQ(checked.pixel(0, 0), checked.pixel(4, 4));
}

TEST_F(EntriesPanelTest, AThumbnailDecodedBeforeAWriteIsThrownAwayWhenItArrives) {
    open(SmallArchive());
    panel->setThumbnailsShown(true);
    panel->thumbnails().request({1});
    // Sleeping blocks this thread without running its event loop, so the result cannot be
    // delivered before the write below. Waiting with qWait would deliver it and miss the case.
    QThread::msleep(100); // the worker is done; what it made waits in the event queue
    document.mirrorEntries({1});
    // The wait does not look at the colour on purpose: the first thumbnail to show must already be
    // the mirrored one, with 51 in its corner.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnailOf(1).isNull(); }));
    EXPECT_EQ(thumbnailOf(1).pixel(1, 6), RampColour(51));
}

TEST_F(EntriesPanelTest, OnlyRowsInSightGetThumbnailsAndScrollingBringsTheOthers) {
    open(ManyPictures(200));
    panel->setThumbnailsShown(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnailOf(1).isNull(); }));
    QTest::qWait(50); // time for any stray request
    // A panel 300 pixels high has room for about six rows of 48 pixels. The bound leaves space for
    // a few more but is far below the 200 pictures.
    EXPECT_LT(panel->thumbnails().keptCount(), 20);
    EXPECT_TRUE(thumbnailOf(200).isNull());

    table()->scrollToBottom();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnailOf(200).isNull(); }));
    // Entry 200 is picture 199, whose pixels all have the colour 100 + 99 = 199, so any point
    // inside it will do.
    EXPECT_EQ(thumbnailOf(200).pixel(24, 24), RampColour(100 + 199 % 100));
}

TEST_F(EntriesPanelTest, AHiddenPanelMakesNoThumbnailsUntilItIsShownAgain) {
    open(SmallArchive());
    panel->setThumbnailsShown(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnailOf(1).isNull(); }));
    panel->hide();
    document.mirrorEntries({1});
    QTest::qWait(50);
    // Zero means two things: what was kept before is gone, and nothing was made anew while the
    // panel was hidden.
    EXPECT_EQ(panel->thumbnails().keptCount(), 0);
    panel->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnailOf(1).isNull(); }));
    EXPECT_EQ(thumbnailOf(1).pixel(1, 6), RampColour(51));
}

TEST_F(EntriesPanelTest, KeptThumbnailsStayWithinTheBudget) {
    open(ManyPictures(200));
    // 48 x 48 pixels of four bytes are 9216 bytes, so the budget below is 73728 bytes.
    const qsizetype oneThumbnail = qsizetype{48} * 48 * 4;
    panel->thumbnails().setBudget(8 * oneThumbnail);
    panel->setThumbnailsShown(true);
    QScrollBar* scroll = table()->verticalScrollBar();
    for (int step = 0; step <= 20; ++step) {
        // Multiplying before dividing keeps the steps even in whole numbers and makes step 20 land
        // exactly on the maximum.
        scroll->setValue(scroll->maximum() * step / 20);
        // The row after the top one is watched because the first position has the palette, entry
        // 0, at the top, and a palette never gets a thumbnail.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnailOf(entryAtTop() + 1).isNull(); }));
        EXPECT_LE(panel->thumbnails().keptBytes(), 8 * oneThumbnail);
    }
    // After scrolling past far more than eight pictures the budget is full to the last one: older
    // thumbnails make room one by one, and the store is not emptied.
    EXPECT_EQ(panel->thumbnails().keptCount(), 8);
}

TEST_F(EntriesPanelTest, APictureTooLargeOrCutShortGetsNoThumbnailAndHoldsUpNoOther) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    // The header claims 65535 x 65535 pixels, over four thousand million, with no picture data
    // behind it. The next chunk is the four bytes of its tag and has no header at all.
    archive.chunk("hugeRLEi", ImageChunk("huge", "pal0", 65535, 65535, ""));
    archive.chunk("cut_RLEi", "RLEi");
    archive.image("fine", "pal0", 2, 2, EncodedRows(2, 2, [](int, int) { return 3; }));
    open(archive);
    panel->setThumbnailsShown(true);
    // The sound picture comes last in the index. Once it has its thumbnail, neither of the two
    // before it has stopped the work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnailOf(3).isNull(); }));
    EXPECT_TRUE(thumbnailOf(1).isNull());
    EXPECT_TRUE(thumbnailOf(2).isNull());
    // The dimensions come from the header and are shown even though the picture cannot be drawn.
    EXPECT_EQ(cell(rowOf(1), Column::DimensionsColumn), "65535 x 65535");
}

} // namespace
} // namespace dat::test
