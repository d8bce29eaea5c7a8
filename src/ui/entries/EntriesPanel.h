#pragma once

#include <QList>
#include <QWidget>

#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QTableView;
class QTimer;

namespace dat {

class EditorDocument;
class EntriesFilter;
class EntriesModel;
class ThumbnailLoader;

// The table of every entry of the open archive, with a name filter, a type filter, sorting
// by any column, several rows selected at once, optional thumbnails (made for the rows in
// sight only) and dragging rows to another place of the index.
class EntriesPanel : public QWidget {
    Q_OBJECT
public:
    explicit EntriesPanel(EditorDocument& document, QWidget* parent = nullptr);
    ~EntriesPanel() override;
    QSize sizeHint() const override;

    // The selected entries as the document numbers them, in index order.
    std::vector<int> selectedEntries() const;
    // The context menu offers these (the panel does not own them).
    void setContextActions(const QList<QAction*>& actions);
    void setThumbnailsShown(bool shown);
    bool thumbnailsShown() const { return thumbnailsShown_; }
    // The palette index thumbnails draw as a checkerboard; none when empty.
    void setTransparentIndex(std::optional<int> index);

    ThumbnailLoader& thumbnails() { return *thumbnails_; }

signals:
    // A double click on entry's row; with Ctrl held (secondary) it is meant for the
    // secondary view.
    void entryActivated(int entry, bool secondary);
    // Rows dragged before beforeEntry's row (NoEntry: to the end), while the table shows
    // every entry in index order.
    void moveRequested(std::vector<int> entries, int beforeEntry);
    // Rows were selected or left (selectedEntries() says which are now).
    void selectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void followModels();
    // Thumbnails for the rows in sight, once control is back in the event loop.
    void scheduleThumbnails();
    void requestThumbnailsInSight();
    // Drag and drop only while rows stand in index order and none is filtered out.
    void updateReorderable();
    void showContextMenu(const QPoint& at);
    int entryAtRow(int row) const;
    void selectEntries(const std::vector<int>& entries);

    EditorDocument& document_;
    ThumbnailLoader* thumbnails_;
    EntriesModel* model_;
    EntriesFilter* filter_;
    QLineEdit* filterBox_ = nullptr;
    QComboBox* typeFilter_ = nullptr;
    QTableView* table_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    QTimer* thumbnailTimer_ = nullptr;
    bool thumbnailsShown_ = false;
    std::vector<int> selectedBeforeReset_;
};

} // namespace dat
