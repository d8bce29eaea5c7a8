#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace dat {

class EditorDocument;
class ThumbnailLoader;

// Every entry of the document's index as a row (row r is entry r): its number (from 1, as
// dat-tool counts), name, type, chunk length, the palette a picture names and its width
// x height, read from the pictures' headers; and the thumbnail the loader keeps. Rows
// follow the document: an open or a change of the entries starts them afresh, a write or
// a palette change reads them again.
class EntriesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ThumbnailColumn,
        NumberColumn,
        NameColumn,
        TypeColumn,
        SizeColumn,
        PaletteColumn,
        DimensionsColumn,
        ColumnCount
    };
    enum class Kind { PictureEntry, PaletteEntry, OtherEntry };
    // What a column sorts by: numbers as numbers.
    static constexpr int SortRole = Qt::UserRole;
    // The entry's Kind as an int, and its name's raw bytes (a QByteArray), in any column.
    static constexpr int KindRole = Qt::UserRole + 1;
    static constexpr int RawNameRole = Qt::UserRole + 2;
    // Dragged rows, as entry numbers.
    static constexpr const char* EntriesMimeType = "application/x-dat-entries";

    EntriesModel(EditorDocument& document, ThumbnailLoader& thumbnails, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rows may be dragged and dropped between others only while reorderable.
    void setReorderable(bool reorderable);
    bool reorderable() const { return reorderable_; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // Emits dropped (once control is back in the event loop) and changes nothing itself.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // Rows dragged before the row of beforeEntry (NoEntry: after the last).
    void dropped(const std::vector<int>& entries, int beforeEntry);
    // The rows started afresh after entries came, went or were renamed (see
    // EditorDocument::entriesRenumbered).
    void renumbered(const std::vector<int>& newNumberOf);

private:
    struct Row {
        QByteArray rawName;
        QString name;
        QString type;
        Kind kind = Kind::OtherEntry;
        int64_t length = 0;
        QString palette;
        int width = -1; // -1: not a picture, or its header could not be read
        int height = -1;
    };

    std::vector<Row> readRows() const;
    Row readRow(int entry) const;
    void startAfresh();
    void startAfreshWith(std::vector<Row>&& rows);
    void readAgain();
    void readRowAgain(int entry);
    QVariant displayed(const Row& row, int entry, int column) const;
    QVariant sortKey(const Row& row, int entry, int column) const;

    EditorDocument& document_;
    ThumbnailLoader& thumbnails_;
    std::vector<Row> rows_;
    bool reorderable_ = false;
};

} // namespace dat
