#pragma once

#include "ui/EditorDocument.h"
#include "ui/PictureSelection.h"

#include <QRect>

#include <cstdint>
#include <vector>

namespace dat {

// The changes that give every cell of rect inside picture the index.
std::vector<EditorDocument::CellChange> FillChanges(const PixelGrid& picture, const QRect& rect,
                                                    uint8_t index);

// The changes that put floating cells into picture: the cells they were lifted from take
// background, then the floating cells take their places, those beyond the picture left
// out; each cell once.
std::vector<EditorDocument::CellChange>
PlacingChanges(const PixelGrid& picture, const PictureSelection::Floating& floating, uint8_t background);

// Places what floats over the secondary picture as one undo step ("Paste", or "Move
// selection" for lifted cells); the selection becomes the cells they cover. Nothing
// when nothing floats.
void PlaceFloating(EditorDocument& document, PictureSelection& selection, uint8_t background);

} // namespace dat
