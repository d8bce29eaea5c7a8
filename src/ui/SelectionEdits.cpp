/*
 * Works out lists of cell changes from a picture without altering it, and applies such a list when
 * floating cells are placed. Rectangles are clipped to the picture first, so the listed cells
 * exist in it. PlaceFloating takes the cells out of the selection, gets the difference from
 * PlacingChanges and paints it within one stroke.
 */
#include "ui/SelectionEdits.h"

#include <optional>

namespace dat {

namespace {

using CellChange = EditorDocument::CellChange;
using View = EditorDocument::View;

QRect PictureRect(const PixelGrid& picture) {
    return {1, 1, picture.width(), picture.height()};
}

} // namespace

// Cells that already hold index are listed too, with equal old and new values. An undecoded
// picture or a rectangle wholly outside gives an empty list.
std::vector<CellChange> FillChanges(const PixelGrid& picture, const QRect& rect, uint8_t index) {
    std::vector<CellChange> changes;
    const QRect inside = rect & PictureRect(picture);
    if (!picture.decoded() || inside.isEmpty())
        return changes;
    changes.reserve(static_cast<size_t>(inside.width()) * static_cast<size_t>(inside.height()));
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            changes.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(y), picture.at(x, y), index});
    return changes;
}

std::vector<CellChange> PlacingChanges(const PixelGrid& picture, const PictureSelection::Floating& floating,
                                       uint8_t background) {
    std::vector<CellChange> changes;
    if (!picture.decoded())
        return changes;
    const QRect placed = floating.rect() & PictureRect(picture);
    // For pasted cells this is a null rectangle, which leaves the union below equal to placed.
    const QRect lifted = floating.liftedFrom.value_or(QRect()) & PictureRect(picture);
    // The union is a bounding rectangle and can take in cells of neither part. Moving 4 x 4 cells
    // from 1, 1 to 11, 1 makes it 14 wide; columns 5 to 10 keep their values and drop out in the
    // comparison at the end.
    const QRect touched = placed | lifted;
    if (touched.isEmpty())
        return changes;
    // Each touched cell's value after both, worked out before any change is listed.
    const auto width = static_cast<size_t>(touched.width());
    std::vector<uint8_t> after(width * static_cast<size_t>(touched.height()));
    const auto at = [&](int x, int y) -> uint8_t& {
        return after[static_cast<size_t>(y - touched.top()) * width +
                     static_cast<size_t>(x - touched.left())];
    };
    for (int y = touched.top(); y <= touched.bottom(); ++y)
        for (int x = touched.left(); x <= touched.right(); ++x)
            at(x, y) = lifted.contains(x, y) ? background : picture.at(x, y);
    // Written after the background, so the moved cells win where both places overlap. Floating
    // cells count from 1 as well: with at.x() = -1, picture column 1 takes column 3, and columns 1
    // and 2 fall off the edge.
    for (int y = placed.top(); y <= placed.bottom(); ++y)
        for (int x = placed.left(); x <= placed.right(); ++x)
            at(x, y) = floating.cells.at(x - floating.at.x() + 1, y - floating.at.y() + 1);
    for (int y = touched.top(); y <= touched.bottom(); ++y)
        for (int x = touched.left(); x <= touched.right(); ++x)
            if (at(x, y) != picture.at(x, y))
                changes.push_back(
                    {static_cast<uint16_t>(x), static_cast<uint16_t>(y), picture.at(x, y), at(x, y)});
    return changes;
}

void PlaceFloating(EditorDocument& document, PictureSelection& selection, uint8_t background) {
    // Taken out before painting, so a second call finds nothing and cannot place the cells twice.
    const std::optional<PictureSelection::Floating> floating = selection.takeFloating(View::Secondary);
    if (!floating)
        return;
    document.beginStroke();
    document.paintCells(PlacingChanges(document.picture(View::Secondary), *floating, background),
                        floating->liftedFrom ? "Move selection" : "Paste");
    document.endStroke();
}

} // namespace dat
