/*
 * Presents the archive's entries as a flat table and keeps a cached row for each, so that painting
 * and sorting need not read the archive. Document signals refresh the cache, as a whole or one row
 * at a time, and thumbnails are looked up in the loader on demand. Row numbers double as entry
 * numbers throughout, in drags too. A drop only asks for a move through a signal; the rows change
 * later, when the document reports its new state.
 */
#include "ui/entries/EntriesModel.h"

#include "archive/EntryLookup.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "ui/EditorDocument.h"
#include "ui/entries/ThumbnailLoader.h"

#include <QMimeData>
#include <QPixmap>
#include <QSize>

#include <algorithm>
#include <exception>
#include <set>

namespace dat {

namespace {

// Names are raw bytes: shown one character a byte, as the entry list shows them.
QString ByteText(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Each number is followed by a space, so entries 3 and 7 become "3 7 ".
QByteArray EntriesToBytes(const std::vector<int>& entries) {
    QByteArray bytes;
    for (int entry : entries)
        bytes += QByteArray::number(entry) + ' ';
    return bytes;
}

// The trailing space makes split() return an empty last word; it fails toInt() and is skipped, as
// is any other word that is no number.
std::vector<int> EntriesFromBytes(const QByteArray& bytes) {
    std::vector<int> entries;
    for (const QByteArray& word : bytes.split(' ')) {
        bool number = false;
        const int entry = word.toInt(&number);
        if (number)
            entries.push_back(entry);
    }
    return entries;
}

} // namespace

EntriesModel::EntriesModel(EditorDocument& document, ThumbnailLoader& thumbnails, QObject* parent)
    : QAbstractTableModel(parent), document_(document), thumbnails_(thumbnails) {
    connect(&document_, &EditorDocument::archiveOpened, this, &EntriesModel::startAfresh);
    // The rows are replaced before renumbered goes out, so its listeners already find the new
    // entries in the model.
    connect(&document_, &EditorDocument::entriesRenumbered, this,
            [this](const std::vector<int>& newNumberOf) {
                startAfresh();
                emit renumbered(newNumberOf);
            });
    connect(&document_, &EditorDocument::archiveWritten, this, &EntriesModel::readAgain);
    connect(&document_, &EditorDocument::paletteChanged, this, &EntriesModel::readRowAgain);
    connect(&thumbnails_, &ThumbnailLoader::allDropped, this, [this] {
        // With no rows the last index would be built from row -1, so nothing is emitted.
        if (!rows_.empty())
            emit dataChanged(index(0, ThumbnailColumn), index(rowCount() - 1, ThumbnailColumn));
    });
    connect(&thumbnails_, &ThumbnailLoader::thumbnailReady, this, [this](int entry) {
        // The loader may name an entry that the present rows do not have; such a number is
        // ignored.
        if (entry >= 0 && entry < rowCount())
            emit dataChanged(index(entry, ThumbnailColumn), index(entry, ThumbnailColumn));
    });
    if (document_.isOpen())
        rows_ = readRows();
}

// A valid parent is a cell of the table, and cells have no children.
int EntriesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int EntriesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EntriesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int entry = index.row();
    const Row& row = rows_[static_cast<size_t>(entry)];
    switch (role) {
    case Qt::DisplayRole:
        return displayed(row, entry, index.column());
    case SortRole:
        return sortKey(row, entry, index.column());
    case KindRole:
        return static_cast<int>(row.kind);
    case RawNameRole:
        return row.rawName;
    case Qt::DecorationRole:
        // A thumbnail that is not there yet leaves the cell blank; thumbnailReady later makes the
        // view ask again.
        if (index.column() == ThumbnailColumn)
            if (const QPixmap* thumbnail = thumbnails_.find(entry))
                return *thumbnail;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == NumberColumn || index.column() == SizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant EntriesModel::displayed(const Row& row, int entry, int column) const {
    switch (column) {
    case NumberColumn:
        // Shown from 1, while rows, signals and drags count from 0.
        return entry + 1;
    case NameColumn:
        return row.name;
    case TypeColumn:
        return row.type;
    case SizeColumn:
        // Kept as a number, not text, because sortKey() returns this value too and 900 has to sort
        // before 1000.
        return QVariant::fromValue<qlonglong>(row.length);
    case PaletteColumn:
        return row.palette;
    case DimensionsColumn:
        return row.width < 0 ? QString() : QStringLiteral("%1 x %2").arg(row.width).arg(row.height);
    default:
        return {};
    }
}

QVariant EntriesModel::sortKey(const Row& row, int entry, int column) const {
    switch (column) {
    case NameColumn:
    case TypeColumn:
    case SizeColumn:
    case PaletteColumn:
        return displayed(row, entry, column);
    // The pixel count sits above the low 16 bits and the width fills them. 320 x 200 and 200 x 320
    // both have 64000 pixels, giving 4194304320 and 4194304200, so the narrower one comes first.
    // Widths below 65536 cannot spill into the count.
    case DimensionsColumn:
        // By the count of pixels, then by width; entries that are no pictures first.
        return row.width < 0 ? qlonglong{-1} : (qlonglong{row.width} * row.height << 16) + row.width;
    default:
        // Numbers and thumbnails both sort in index order.
        return entry;
    }
}

QVariant EntriesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ThumbnailColumn:
        return tr("Thumbnail");
    case NumberColumn:
        return tr("Number");
    case NameColumn:
        return tr("Name");
    case TypeColumn:
        return tr("Type");
    case SizeColumn:
        return tr("Size");
    case PaletteColumn:
        return tr("Palette");
    case DimensionsColumn:
        return tr("Width x height");
    default:
        return {};
    }
}

Qt::ItemFlags EntriesModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // The invalid index stands for the space outside the rows; it accepts drops, so that entries
    // can be dragged to the end, but there is nothing there to drag.
    if (reorderable_)
        flags |= index.isValid() ? Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled : Qt::ItemIsDropEnabled;
    return flags;
}

void EntriesModel::setReorderable(bool reorderable) {
    reorderable_ = reorderable;
}

QStringList EntriesModel::mimeTypes() const {
    return {EntriesMimeType};
}

QMimeData* EntriesModel::mimeData(const QModelIndexList& indexes) const {
    // A selected row can arrive as one index per column. The set reduces these to one number per
    // row and puts them in ascending order, whatever the order of selection.
    std::set<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid())
            rows.insert(index.row());
    auto* data = new QMimeData;
    data->setData(EntriesMimeType, EntriesToBytes({rows.begin(), rows.end()}));
    return data;
}

Qt::DropActions EntriesModel::supportedDropActions() const {
    return Qt::MoveAction;
}

bool EntriesModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                   const QModelIndex&) const {
    return reorderable_ && action == Qt::MoveAction && data && data->hasFormat(EntriesMimeType);
}

bool EntriesModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    std::vector<int> entries = EntriesFromBytes(data->data(EntriesMimeType));
    // The numbers come from outside the model as text, so those that match no present row are
    // dropped before anyone uses them as entries.
    std::erase_if(entries, [this](int entry) { return entry < 0 || entry >= rowCount(); });
    if (entries.empty())
        return false;
    // Between rows: before row; on a row: before that row; below the last: at the end.
    int before = row >= 0 ? row : parent.isValid() ? parent.row() : NoEntry;
    // A drop below the last row can name the row after it: with 5 rows, row 5 is no entry and
    // turns into NoEntry, meaning the end.
    if (before >= rowCount())
        before = NoEntry;
    // The move rewrites the archive and starts the rows afresh: not inside the view's drop.
    QMetaObject::invokeMethod(
        this, [this, entries, before] { emit dropped(entries, before); }, Qt::QueuedConnection);
    // Reports the drop as accepted, although the move itself is still to come.
    return true;
}

std::vector<EntriesModel::Row> EntriesModel::readRows() const {
    const Document& tables = document_.tables();
    // The smallest of the three sizes keeps readRow() within both tables when they disagree. A
    // negative EntryCount is raised to 0 first, as the cast to size_t would turn it into a huge
    // number.
    const size_t count = std::min({static_cast<size_t>(std::max<int16_t>(tables.EntryCount, 0)),
                                   tables.IndexTable.size(), tables.EntryNames.size()});
    std::vector<Row> rows;
    rows.reserve(count);
    for (size_t entry = 0; entry < count; ++entry)
        rows.push_back(readRow(static_cast<int>(entry)));
    return rows;
}

EntriesModel::Row EntriesModel::readRow(int entry) const {
    const Document& tables = document_.tables();
    const std::string& name = tables.EntryNames[static_cast<size_t>(entry)];
    const IndexRow& index = tables.IndexTable[static_cast<size_t>(entry)];
    Row row;
    row.rawName = QByteArray(name.data(), static_cast<qsizetype>(name.size()));
    row.name = ByteText(name);
    // The type is the last four bytes of the name: "u000RLEi" gives "RLEi". A shorter name is
    // shown whole, since substr() then starts at 0.
    row.type = ByteText(std::string_view(name).substr(name.size() >= 4 ? name.size() - 4 : 0));
    row.kind = IsImageEntryName(name)     ? Kind::PictureEntry
               : IsPaletteEntryName(name) ? Kind::PaletteEntry
                                          : Kind::OtherEntry;
    row.length = index.length;
    // Only pictures have a header to read; other rows keep width -1, which displayed() shows as
    // blank and sortKey() puts first.
    if (row.kind != Kind::PictureEntry || !document_.isOpen())
        return row;
    try {
        const ImageHeader header = ReadImageHeader(document_.archiveFile(), index.offset);
        row.width = header.width;
        row.height = header.height;
        // The palette entry the field names; the field itself when it names none.
        const int palette = SelectPalette(tables, header.palette, -1);
        row.palette = palette >= 0 ? ByteText(tables.PaletteNames[static_cast<size_t>(palette)])
                                   : ByteText(header.palette);
    } catch (const std::exception&) {
        // A header that cannot be read shows blank rather than zeros.
    }
    return row;
}

void EntriesModel::startAfresh() {
    startAfreshWith(readRows());
}

// Takes rows that are already read, so the slow reading, and anything it throws, comes before
// beginResetModel() and not in the middle of a reset.
void EntriesModel::startAfreshWith(std::vector<Row>&& rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// With an unchanged number of rows, dataChanged is enough and views keep their selection and
// scroll position, which a reset would lose. A different number needs the reset, because
// dataChanged cannot tell views of added or removed rows.
void EntriesModel::readAgain() {
    std::vector<Row> rows = readRows();
    if (rows.size() != rows_.size()) {
        startAfreshWith(std::move(rows));
        return;
    }
    rows_ = std::move(rows);
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// Refreshes one row, its palette name included, without reading the headers of all the others.
// PaletteFieldCommand causes one such call for each entry it changed.
void EntriesModel::readRowAgain(int entry) {
    if (entry < 0 || entry >= rowCount())
        return;
    rows_[static_cast<size_t>(entry)] = readRow(entry);
    emit dataChanged(index(entry, 0), index(entry, ColumnCount - 1));
}

} // namespace dat
