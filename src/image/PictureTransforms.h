#pragma once

#include "archive/Document.h"
#include "archive/PixelGrid.h"
#include "host/FileChange.h"
#include "host/FileChannel.h"
#include "host/FileOps.h"
#include "image/GridTransforms.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace dat {

// What a transform makes of a picture: the new grid from the decoded one. It throws
// DatError, saying why, for a picture it cannot be made of.
using PictureTransform = std::function<PixelGrid(const PixelGrid&)>;

PictureTransform TurnTransform(GridTurn turn);
// Refuses a rectangle that reaches outside the picture.
PictureTransform CropTransform(CellRect rect);
// Crops to ContentBounds; refuses a picture that is background all over.
PictureTransform AutocropTransform(uint8_t background);
PictureTransform ResizeTransform(int width, int height, CanvasAnchor anchor, uint8_t fill);

// What transform makes of grid. Throws DatError, saying why, when the transform refuses
// the picture or its result is empty, larger than an image can be or than a view can hold.
PixelGrid TransformedGrid(const PixelGrid& grid, const PictureTransform& transform);

struct TransformedPicture {
    int entry = 0; // the first of the entries asked for that lists the chunk
    int oldWidth = 0;
    int oldHeight = 0;
    int newWidth = 0;
    int newHeight = 0;
    bool changed = false; // false: it came out as it was and was not written
};

// Transforms the picture of each of entries (0-based image entries; several that list one
// chunk transform it once, and every entry listing it follows) and writes the changed
// ones with one ApplyArchiveEdits: a picture of another size gets its new width and
// height, every other header byte stays. Pixels no code reaches are taken as 0. Returns
// one result a chunk, in the order of entries.
//
// Throws DatError, writing nothing, when no archive is open, an entry is no image or its
// chunk is not tagged "RLEi", a picture or its result is larger than a view can hold, a
// result is empty or larger than an image can be, the results together hold more than
// MaxBatchPixels, the transform refuses a picture, or ApplyArchiveEdits refuses. With
// record, what the write did is added to it.
std::vector<TransformedPicture> TransformPictures(Document& doc, FileChannel& archive,
                                                  const std::vector<int>& entries,
                                                  const PictureTransform& transform,
                                                  FileOps& ops = RealFileOps(), FileChange* record = nullptr);

} // namespace dat
