#pragma once

#include "archive/PixelGrid.h"
#include "ui/EditorDocument.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <array>
#include <optional>

namespace dat {

// The selections of the two views: a rectangle of cells of the view's picture (1-based, as
// the grid counts them, inside the picture), and cells floating over it, not yet in it (a
// paste, or the cells a drag moves) until they are placed. It follows the document: a
// picture of another entry or size ends the view's selection, any new picture drops what
// floats, and cells that shrink the picture cut the selection to it.
class PictureSelection : public QObject {
    Q_OBJECT
public:
    using View = EditorDocument::View;

    struct Floating {
        PixelGrid cells;
        QPoint at; // the top-left cell, which may lie beyond the picture
        // A move: the cells it lifted, which the background fills when they are placed.
        std::optional<QRect> liftedFrom;
        QRect rect() const { return {at, QSize(cells.width(), cells.height())}; }
    };

    explicit PictureSelection(EditorDocument& document, QObject* parent = nullptr);

    // What the frame goes round: the floating cells while there are some (they may reach
    // beyond the picture), else the selection; none when nothing is selected.
    std::optional<QRect> selectedCells(View view) const;
    // Selects the cells of rect inside the view's picture; nothing when none are.
    void select(View view, const QRect& rect);
    // Nothing selected, nothing floating.
    void clear(View view);

    const std::optional<Floating>& floating(View view) const { return floating_[index(view)]; }
    void setFloating(View view, Floating floating);
    void moveFloating(View view, QPoint at);
    // The floating cells, gone from the selection, which becomes the cells of the picture
    // they cover.
    std::optional<Floating> takeFloating(View view);

signals:
    void changed(dat::EditorDocument::View view);

private:
    static size_t index(View view) { return view == View::Primary ? 0 : 1; }
    QRect pictureRect(View view) const;
    void onPictureLoaded(View view);
    void onCellsChanged(View view);

    EditorDocument& document_;
    std::array<std::optional<QRect>, 2> rects_;
    std::array<std::optional<Floating>, 2> floating_;
    std::array<int, 2> selectedEntry_{NoEntry, NoEntry}; // the entry each selection was made on
};

} // namespace dat
