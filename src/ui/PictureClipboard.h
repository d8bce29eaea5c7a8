#pragma once

#include "archive/Document.h"
#include "archive/PixelGrid.h"

#include <memory>
#include <optional>

class QImage;
class QMimeData;

namespace dat {

// The mime type of the program's own form of copied cells (see EncodeCopiedCells).
inline constexpr char CopiedCellsMimeType[] = "application/x-dat-editor-cells";

// Copied cells as the clipboard takes them: in the own form, and as an ordinary image of
// the cells in palette's colours for other programs.
std::unique_ptr<QMimeData> CopiedCellsMimeData(const PixelGrid& cells, const Palette& palette);

// The cells a paste into a picture of palette takes from data: those of the own form with
// their indexes; an ordinary image as picture files are imported: a palette image's indexes
// kept where its colours agree with palette (all of them with keepIndexes), every other
// colour matched to palette. Nothing when data hold neither. Throws DatError for an image
// larger than a picture can be.
std::optional<PixelGrid> PastedCells(const QMimeData& data, const Palette& palette, bool keepIndexes);

// An ordinary image's cells, as PastedCells takes them.
PixelGrid CellsOfImage(const QImage& image, const Palette& palette, bool keepIndexes);

} // namespace dat
