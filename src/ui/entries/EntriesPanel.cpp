/*
 * Shows the archive's entries in a table through a filter model and turns what the user does there
 * into signals. Table rows are rows of the filter, so selectedEntries() and entryAtRow() map them
 * back to the source model, whose row is the entry's number. Sorting and filtering decide whether
 * dragging is allowed, and a drop only asks for a move by signal. Whatever brings other rows into
 * sight restarts a zero-length timer, whose timeout hands the rows in sight to the thumbnail
 * loader.
 */
#include "ui/entries/EntriesPanel.h"

#include "archive/EntryLookup.h"
#include "ui/EditorDocument.h"
#include "ui/entries/EntriesFilter.h"
#include "ui/entries/EntriesModel.h"
#include "ui/entries/ThumbnailLoader.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace dat {

// Members are set up in the order the header declares them, so the loader exists before the model
// that takes a reference to it.
EntriesPanel::EntriesPanel(EditorDocument& document, QWidget* parent)
    : QWidget(parent), document_(document), thumbnails_(new ThumbnailLoader(document, this)),
      model_(new EntriesModel(document, *thumbnails_, this)), filter_(new EntriesFilter(this)) {
    setObjectName("entriesPanel");
    // The source goes in before buildControls(): the header ignores a resize of a column that the
    // model does not have yet.
    filter_->setSourceModel(model_);
    buildControls();
    // Needs the table to have its model already, since setModel() gives the view a new selection
    // model and followModels() connects to that one.
    followModels();
    // The flag starts out false, but the column is still showing and the row height unset until
    // this call.
    setThumbnailsShown(false);
    // The first sort in buildControls() came before the sort signal was connected, so the state is
    // worked out once by hand.
    updateReorderable();
}

EntriesPanel::~EntriesPanel() = default;

// As wide as the columns shown, so that a dock made for the panel shows them all.
QSize EntriesPanel::sizeHint() const {
    const QHeaderView* columns = table_->horizontalHeader();
    // Room for the scroll bar is counted whether or not it is showing, and the frame once for each
    // side.
    int width = table_->verticalScrollBar()->sizeHint().width() + 2 * table_->frameWidth();
    for (int column = 0; column < columns->count(); ++column)
        if (!columns->isSectionHidden(column))
            width += columns->sectionSize(column);
    return {width, QWidget::sizeHint().height()};
}

void EntriesPanel::buildControls() {
    filterBox_ = new QLineEdit(this);
    filterBox_->setObjectName("entriesFilterBox");
    filterBox_->setPlaceholderText(tr("Name or pattern (u0*)"));
    filterBox_->setClearButtonEnabled(true);
    typeFilter_ = new QComboBox(this);
    typeFilter_->setObjectName("entriesTypeFilter");
    // The filter type travels as item data and is read back with currentData(), so the order and
    // the translated texts of the items carry no meaning.
    typeFilter_->addItem(tr("All"), static_cast<int>(EntriesFilter::Type::All));
    typeFilter_->addItem(tr("Pictures (RLEi)"), static_cast<int>(EntriesFilter::Type::Pictures));
    typeFilter_->addItem(tr("Palettes (CPal)"), static_cast<int>(EntriesFilter::Type::Palettes));
    typeFilter_->addItem(tr("Other"), static_cast<int>(EntriesFilter::Type::Other));

    table_ = new QTableView(this);
    table_->setObjectName("entriesTable");
    table_->setModel(filter_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With no edit triggers, double clicks and Return never open a cell editor and are left to
    // eventFilter().
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSortingEnabled(true);
    // setSortingEnabled() sorts at once by whatever the header indicates, so the wanted order is
    // set after it. Ascending numbers are also an order in which updateReorderable() permits
    // dragging.
    table_->sortByColumn(EntriesModel::NumberColumn, Qt::AscendingOrder);
    table_->setWordWrap(false);
    table_->setShowGrid(false);
    table_->setIconSize(QSize(ThumbnailLoader::Side, ThumbnailLoader::Side));
    table_->setDragDropMode(QAbstractItemView::DragDrop);
    table_->setDefaultDropAction(Qt::MoveAction);
    // Drops land between rows instead of replacing the contents of a cell.
    table_->setDragDropOverwriteMode(false);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows of one height, never measured one by one: thousands of entries stay quick.
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* columns = table_->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setStretchLastSection(true);
    const QFontMetrics metrics = table_->fontMetrics();
    // Widths come from sample text in the table's own font plus 16 pixels, so no entry has to be
    // measured.
    const auto textWidth = [&](const char* text) { return metrics.horizontalAdvance(text) + 16; };
    columns->resizeSection(EntriesModel::ThumbnailColumn, ThumbnailLoader::Side + 8);
    columns->resizeSection(EntriesModel::NumberColumn, textWidth("Number"));
    columns->resizeSection(EntriesModel::NameColumn, textWidth("mmmmmmmm"));
    columns->resizeSection(EntriesModel::TypeColumn, textWidth("WWWW"));
    columns->resizeSection(EntriesModel::SizeColumn, textWidth("00000000"));
    columns->resizeSection(EntriesModel::PaletteColumn, textWidth("mmmmmmmm"));
    // Mouse, resize and show events are watched on the viewport, key presses on the table itself;
    // eventFilter() tells the two apart by the watched object.
    table_->viewport()->installEventFilter(this);
    table_->installEventFilter(this);

    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName("entriesMenu");
    thumbnailTimer_ = new QTimer(this);
    thumbnailTimer_->setSingleShot(true);
    // Zero milliseconds fires on the next pass of the event loop. Starting a pending timer only
    // restarts it, so a burst of scrolls and model changes ends in one request.
    thumbnailTimer_->setInterval(0);

    auto* filters = new QHBoxLayout;
    filters->addWidget(filterBox_, 1);
    filters->addWidget(typeFilter_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(filters);
    layout->addWidget(table_, 1);
}

// Connects the widgets and models to each other; called once, as a second call would double each
// connection.
void EntriesPanel::followModels() {
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EntriesPanel::selectionChanged);
    connect(filterBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The pattern goes in first, because updateReorderable() asks the filter whether it still
        // passes everything.
        filter_->setNamePattern(text);
        updateReorderable();
    });
    connect(typeFilter_, &QComboBox::currentIndexChanged, this, [this] {
        filter_->setType(static_cast<EntriesFilter::Type>(typeFilter_->currentData().toInt()));
        updateReorderable();
    });
    // The table's own connection to this signal was made earlier, by setSortingEnabled(), and
    // slots run in order of connection: the filter is sorted by the time its sort column is read.
    connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &EntriesPanel::updateReorderable);
    connect(table_, &QWidget::customContextMenuRequested, this, &EntriesPanel::showContextMenu);
    // updateReorderable() stops drags from starting but leaves the table accepting drops, so the
    // state is checked again here. Nothing moves yet; the receiver of moveRequested does that.
    connect(model_, &EntriesModel::dropped, this, [this](const std::vector<int>& entries, int before) {
        if (model_->reorderable())
            emit moveRequested(entries, before);
    });

    // The selection follows its entries to their new numbers; gone ones leave it.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { selectedBeforeReset_ = selectedEntries(); });
    // newNumberOf is indexed by the old number and holds the new one. With 2 and 5 selected, entry
    // 2 gone and 5 now numbered 4, newNumberOf[2] is NoEntry and newNumberOf[5] is 4, so only 4 is
    // selected. Old numbers beyond the vector's end are skipped.
    connect(model_, &EntriesModel::renumbered, this, [this](const std::vector<int>& newNumberOf) {
        std::vector<int> entries;
        for (int entry : selectedBeforeReset_)
            if (entry >= 0 && static_cast<size_t>(entry) < newNumberOf.size() &&
                newNumberOf[static_cast<size_t>(entry)] != NoEntry)
                entries.push_back(newNumberOf[static_cast<size_t>(entry)]);
        selectEntries(entries);
    });

    // Rows come into sight by scrolling, resizing, sorting, filtering and new rows.
    connect(thumbnailTimer_, &QTimer::timeout, this, &EntriesPanel::requestThumbnailsInSight);
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, &EntriesPanel::scheduleThumbnails);
    connect(filter_, &QAbstractItemModel::modelReset, this, &EntriesPanel::scheduleThumbnails);
    connect(filter_, &QAbstractItemModel::layoutChanged, this, &EntriesPanel::scheduleThumbnails);
    connect(filter_, &QAbstractItemModel::rowsInserted, this, &EntriesPanel::scheduleThumbnails);
    connect(filter_, &QAbstractItemModel::rowsRemoved, this, &EntriesPanel::scheduleThumbnails);
    // The loader may emit this while the document is still telling its listeners of a change;
    // going through the timer puts the new request after them.
    connect(thumbnails_, &ThumbnailLoader::allDropped, this, &EntriesPanel::scheduleThumbnails);
    // A thumbnail that arrives changes nothing in sight: asking again would only make
    // the thumbnails a small budget pushed out come back.
    connect(filter_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // Only a change lying wholly in the thumbnail column is passed over. One that
                // merely begins there touches other columns too and still counts.
                if (topLeft.column() != EntriesModel::ThumbnailColumn ||
                    bottomRight.column() != EntriesModel::ThumbnailColumn)
                    scheduleThumbnails();
            });
}

std::vector<int> EntriesPanel::selectedEntries() const {
    std::vector<int> entries;
    for (const QModelIndex& row : table_->selectionModel()->selectedRows())
        entries.push_back(filter_->mapToSource(row).row());
    // selectedRows() does not follow entry numbers: with the table sorted by name, rows 0 and 1
    // may be entries 7 and 3, which are returned as 3, 7.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Replaces the selection; an empty list clears it. Building one QItemSelection first means the
// selection model changes once, not once per entry.
void EntriesPanel::selectEntries(const std::vector<int>& entries) {
    QItemSelection selection;
    for (int entry : entries) {
        const QModelIndex row = filter_->mapFromSource(model_->index(entry, 0));
        // An entry the filter hides has no row, so it drops out of the selection.
        if (row.isValid())
            selection.select(row, row);
    }
    // The selection holds column 0 only; the Rows flag widens it to whole rows, which
    // selectedRows() requires.
    table_->selectionModel()->select(selection,
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void EntriesPanel::setContextActions(const QList<QAction*>& actions) {
    contextMenu_->clear();
    contextMenu_->addActions(actions);
}

void EntriesPanel::showContextMenu(const QPoint& at) {
    if (contextMenu_->actions().isEmpty())
        return;
    // The row under the pointer joins the selection's place when it is not part of it.
    const QModelIndex under = table_->indexAt(at);
    // A click inside a selection of several rows keeps it, so the menu applies to all of them; a
    // click below the last row keeps it too.
    if (under.isValid() && !table_->selectionModel()->isRowSelected(under.row(), {})) {
        // Moves the current row as well as the selection, and before the menu opens, so listeners
        // to selectionChanged can adjust the actions first.
        table_->selectionModel()->setCurrentIndex(under, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    }
    // The point is in viewport coordinates, as indexAt() above also expects, so the viewport and
    // not the table maps it to the screen.
    contextMenu_->popup(table_->viewport()->mapToGlobal(at));
}

void EntriesPanel::setThumbnailsShown(bool shown) {
    // Set before scheduleThumbnails(), which does nothing while the flag is false.
    thumbnailsShown_ = shown;
    table_->setColumnHidden(EntriesModel::ThumbnailColumn, !shown);
    const int textRow = table_->fontMetrics().height() + 6;
    // A text height of 16 gives rows of 22 pixels, or 48 + 4 = 52 with thumbnails; a font taller
    // than the thumbnail still gets its full height.
    table_->verticalHeader()->setDefaultSectionSize(shown ? std::max(textRow, ThumbnailLoader::Side + 4)
                                                          : textRow);
    if (shown)
        scheduleThumbnails();
}

void EntriesPanel::setTransparentIndex(std::optional<int> index) {
    // Needs no scheduling here: a changed index makes the loader drop its thumbnails, and
    // allDropped leads to a new request.
    thumbnails_->setTransparentIndex(index);
}

void EntriesPanel::scheduleThumbnails() {
    if (thumbnailsShown_)
        thumbnailTimer_->start();
}

void EntriesPanel::requestThumbnailsInSight() {
    // Checked again because the column or the table may have been hidden since the timer was
    // started. A table shown again schedules anew through eventFilter().
    if (!thumbnailsShown_ || !table_->isVisible() || filter_->rowCount() == 0)
        return;
    const int first = table_->rowAt(0);
    if (first < 0)
        return;
    // At the top of the list, with rows of 52 pixels and a viewport 400 high, y = 399 falls in row
    // 7. If there are only 5 rows, nothing lies at that height, rowAt() gives -1 and the last row,
    // 4, is used.
    int last = table_->rowAt(table_->viewport()->height() - 1);
    if (last < 0)
        last = filter_->rowCount() - 1;
    std::vector<int> entries;
    for (int row = first; row <= last; ++row)
        entries.push_back(entryAtRow(row));
    // Sent from top to bottom, the order in which the loader starts on them.
    thumbnails_->request(entries);
}

// Takes a row of the table as shown; a row outside it gives -1, the row of an invalid index.
int EntriesPanel::entryAtRow(int row) const {
    return filter_->mapToSource(filter_->index(row, 0)).row();
}

void EntriesPanel::updateReorderable() {
    const int column = filter_->sortColumn();
    // A negative column means unsorted, which is the source's own order. Descending numbers do not
    // count, since "before this row" would then point the other way.
    const bool inIndexOrder =
        column < 0 || ((column == EntriesModel::NumberColumn || column == EntriesModel::ThumbnailColumn) &&
                       filter_->sortOrder() == Qt::AscendingOrder);
    // With entries filtered out, two neighbouring rows might be entries 3 and 9, and a drop
    // between them would name no single place.
    const bool reorderable = inIndexOrder && filter_->passesAll();
    model_->setReorderable(reorderable);
    table_->setDragEnabled(reorderable);
}

bool EntriesPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport()) {
        // A panel brought back or resized has other rows in sight.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            scheduleThumbnails();
        if (event->type() == QEvent::MouseButtonDblClick) {
            const auto* click = static_cast<QMouseEvent*>(event);
            // The event was sent to the viewport, so its position is already in the coordinates
            // indexAt() takes. It is not consumed: the table still handles the double click
            // itself.
            const QModelIndex index = table_->indexAt(click->position().toPoint());
            if (click->button() == Qt::LeftButton && index.isValid())
                emit entryActivated(entryAtRow(index.row()),
                                    click->modifiers().testFlag(Qt::ControlModifier));
        }
    } else if (watched == table_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return acts on the current row alone, however many rows are selected.
        const QModelIndex current = table_->currentIndex();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && current.isValid()) {
            emit entryActivated(entryAtRow(current.row()), key->modifiers().testFlag(Qt::ControlModifier));
            // Consumed, so the table does not handle the same key press as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dat
