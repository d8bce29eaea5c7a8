/*
 * Keeps, for each of the two views, a selected rectangle and optionally cells floating above it,
 * and emits changed when either is altered. While cells float, their rectangle is the one reported
 * and the stored rectangle waits beneath. The document's signals drive the rest: a loaded picture
 * may end the selection, and changed cells may trim it.
 */
#include "ui/PictureSelection.h"

namespace dat {

PictureSelection::PictureSelection(EditorDocument& document, QObject* parent)
    : QObject(parent), document_(document) {
    connect(&document_, &EditorDocument::pictureLoaded, this, &PictureSelection::onPictureLoaded);
    connect(&document_, &EditorDocument::cellsChanged, this,
            [this](View view, const QRect&) { onCellsChanged(view); });
}

// Cells count from 1, so a 4 x 3 picture gives columns 1 to 4 and rows 1 to 3. Without a decoded
// picture the rectangle is empty, and so is whatever is intersected with it.
QRect PictureSelection::pictureRect(View view) const {
    const PixelGrid& picture = document_.picture(view);
    return picture.decoded() ? QRect(1, 1, picture.width(), picture.height()) : QRect();
}

std::optional<QRect> PictureSelection::selectedCells(View view) const {
    if (const std::optional<Floating>& floating = floating_[index(view)])
        return floating->rect();
    return rects_[index(view)];
}

void PictureSelection::select(View view, const QRect& rect) {
    const QRect inside = rect & pictureRect(view);
    std::optional<QRect> chosen;
    if (!inside.isEmpty())
        chosen = inside;
    // Selecting the same cells again emits nothing, unless floating cells have to be dropped.
    if (chosen == rects_[index(view)] && !floating_[index(view)])
        return;
    rects_[index(view)] = chosen;
    floating_[index(view)].reset();
    // Remembered so that onPictureLoaded can tell a reload of the same entry from another entry.
    selectedEntry_[index(view)] = document_.shownEntry(view);
    emit changed(view);
}

void PictureSelection::clear(View view) {
    if (!rects_[index(view)] && !floating_[index(view)])
        return;
    rects_[index(view)].reset();
    floating_[index(view)].reset();
    emit changed(view);
}

void PictureSelection::setFloating(View view, Floating floating) {
    floating_[index(view)] = std::move(floating);
    emit changed(view);
}

void PictureSelection::moveFloating(View view, QPoint at) {
    std::optional<Floating>& floating = floating_[index(view)];
    if (!floating || floating->at == at)
        return;
    floating->at = at;
    emit changed(view);
}

std::optional<PictureSelection::Floating> PictureSelection::takeFloating(View view) {
    std::optional<Floating> taken = std::move(floating_[index(view)]);
    // A moved-from optional still counts as holding a value, so it has to be reset for the view to
    // stop floating.
    floating_[index(view)].reset();
    if (!taken)
        return taken;
    // Cells beyond the edge are cut from the selection but stay in the returned grid: 4 x 4 cells
    // at (8, 8) over a 10 x 10 picture select 3 x 3.
    const QRect covered = taken->rect() & pictureRect(view);
    rects_[index(view)] = covered.isEmpty() ? std::nullopt : std::optional<QRect>(covered);
    selectedEntry_[index(view)] = document_.shownEntry(view);
    emit changed(view);
    return taken;
}

void PictureSelection::onPictureLoaded(View view) {
    // The primary view decodes its entry again at another zoom: its selection stays.
    const std::optional<QRect>& rect = rects_[index(view)];
    if (!rect && !floating_[index(view)])
        return;
    // The same entry is not enough: the rectangle must also still fit, since the picture may have
    // come back smaller.
    const bool stays = rect && selectedEntry_[index(view)] == document_.shownEntry(view) &&
                       pictureRect(view).contains(*rect);
    if (stays && !floating_[index(view)])
        return;
    if (!stays)
        rects_[index(view)].reset();
    floating_[index(view)].reset();
    emit changed(view);
}

// Only a rectangle that no longer fits is altered; floating cells are left alone, as they may lie
// beyond the picture.
void PictureSelection::onCellsChanged(View view) {
    std::optional<QRect>& rect = rects_[index(view)];
    if (!rect || pictureRect(view).contains(*rect))
        return;
    const QRect inside = *rect & pictureRect(view);
    rect = inside.isEmpty() ? std::nullopt : std::optional<QRect>(inside);
    emit changed(view);
}

} // namespace dat
