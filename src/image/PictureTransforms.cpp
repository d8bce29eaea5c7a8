/*
 * Makes picture transforms as callable objects and runs one of them over a list of image entries.
 * TransformPictures checks, decodes and transforms each chunk in turn, keeps the new grids in
 * memory and calls ApplyArchiveEdits once after the loop, so a throw at any entry comes before
 * anything is written. ResultFault holds the size limits; TransformedGrid applies them to whatever
 * a transform returns. A transform's refusal is a DatError without a file name, which
 * TransformPictures adds.
 */
#include "PictureTransforms.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "host/DatError.h"
#include "image/ArchiveEdit.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"

#include <algorithm>
#include <deque>
#include <set>
#include <string>

namespace dat {

namespace {

constexpr const char* NothingWritten = "; nothing was written";

std::string SizeText(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Why a picture of this size cannot be the result; empty when it can.
std::string ResultFault(int width, int height) {
    const std::string size = SizeText(width, height) + " pixels";
    if (width <= 0 || height <= 0)
        return "the picture would be empty (" + size + ")";
    if (width > MaxImageSide || height > MaxImageSide)
        return "the picture would be " + size + ", larger than an image can be (" +
               std::to_string(MaxImageSide) + " a side)";
    // A picture can pass the side test and still hold too many pixels. The product is made in 64
    // bits so that it cannot overflow.
    if (int64_t{width} * height > MaxSurfacePixels)
        return "the picture would be " + size + ", larger than the 8192 x 8192 a view can hold";
    return {};
}

} // namespace

// The lambdas here capture by value, because the returned transform outlives the call that made
// it.
PictureTransform TurnTransform(GridTurn turn) {
    return [turn](const PixelGrid& grid) { return TurnGrid(grid, turn); };
}

// The rectangle can be checked only once a picture is given, so the test runs at each call: the
// same crop may suit one picture of a batch and be refused for a smaller one.
PictureTransform CropTransform(CellRect rect) {
    return [rect](const PixelGrid& grid) {
        if (!RectInside(grid, rect))
            throw DatError("the rectangle of " + SizeText(rect.width, rect.height) + " pixels at " +
                           std::to_string(rect.x) + ", " + std::to_string(rect.y) + " reaches outside its " +
                           SizeText(grid.width(), grid.height()) + " pixels");
        return CropGrid(grid, rect);
    };
}

PictureTransform AutocropTransform(uint8_t background) {
    return [background](const PixelGrid& grid) {
        // No bounds means that no pixel differs from background, so there is nothing to crop to.
        const std::optional<CellRect> bounds = ContentBounds(grid, background);
        if (!bounds)
            throw DatError("every pixel is background index " + std::to_string(background) +
                           ": the picture would be empty");
        return CropGrid(grid, *bounds);
    };
}

PictureTransform ResizeTransform(int width, int height, CanvasAnchor anchor, uint8_t fill) {
    return [=](const PixelGrid& grid) {
        // The size is checked before a canvas of it is made.
        if (const std::string fault = ResultFault(width, height); !fault.empty())
            throw DatError(fault);
        return ResizeCanvas(grid, width, height, anchor, fill);
    };
}

PixelGrid TransformedGrid(const PixelGrid& grid, const PictureTransform& transform) {
    // The result is checked after it is made, since its size is known only then; a transform that
    // could make a huge grid has to check for itself first, as ResizeTransform does.
    PixelGrid result = transform(grid);
    if (const std::string fault = ResultFault(result.width(), result.height()); !fault.empty())
        throw DatError(fault);
    return result;
}

std::vector<TransformedPicture> TransformPictures(Document& doc, FileChannel& archive,
                                                  const std::vector<int>& entries,
                                                  const PictureTransform& transform, FileOps& ops,
                                                  FileChange* record) {
    if (!archive.isOpen())
        throw DatError("No archive is open: nothing was written");
    const std::string fileName = archive.path().filename().string();
    // The smallest of the three counts bounds entry, so both vectors can be indexed below without
    // further checks.
    const int count = std::min<int>(
        {doc.EntryCount, static_cast<int>(doc.EntryNames.size()), static_cast<int>(doc.IndexTable.size())});

    std::vector<TransformedPicture> results;
    std::deque<PixelGrid> grids; // where the edits point: a deque keeps them in place
    ArchiveEdits edits;
    std::set<int64_t> chunksSeen;
    int64_t batchPixels = 0;
    for (int entry : entries) {
        // Entries count from 0 in code and from 1 in the message: entry 7 is reported as 8.
        if (entry < 0 || entry >= count)
            throw DatError(fileName + ": there is no entry " + std::to_string(entry + 1) + NothingWritten);
        const std::string& name = doc.EntryNames[static_cast<size_t>(entry)];
        const std::string what = fileName + ": " + PrintableName(name);
        const int64_t offset = doc.IndexTable[static_cast<size_t>(entry)].offset;
        // The order matters: the tag is read only once the whole header is known to lie within the
        // file.
        if (!IsImageEntryName(name) || offset + ImageHeaderLength > archive.length() ||
            archive.read(offset + 1, 4) != ImageTag)
            throw DatError(what + " is not an image (its chunk is not tagged \"RLEi\")" + NothingWritten);
        // Chunks are told apart by offset. For entries 4 and 9 on one chunk, only 4 gets a result;
        // without this the chunk would be edited twice.
        if (!chunksSeen.insert(offset).second)
            continue;

        const ImageHeader header = ReadImageHeader(archive, offset);
        // Stands before DecodeImage so that a size refused here is never decoded.
        CheckViewSize(what, header.width, header.height, 1);
        const DecodedImage decoded = DecodeImage(archive, static_cast<int32_t>(offset));
        PixelGrid result;
        try {
            result = TransformedGrid(decoded.pixels, transform);
        } catch (const DatError& error) {
            // Puts the file and entry name in front of the transform's own reason and says that
            // nothing was written.
            throw DatError(what + ": " + error.what() + NothingWritten);
        }
        batchPixels += int64_t{result.width()} * result.height();
        // The grids stay in memory until the write, so their sum is limited as well as each one.
        // Unchanged pictures count towards it too.
        if (batchPixels > MaxBatchPixels)
            throw DatError(fileName + ": the new pictures would hold more than " +
                           std::to_string(MaxBatchPixels) + " pixels together; transform fewer at a time" +
                           NothingWritten);

        TransformedPicture done{entry, header.width, header.height, result.width(), result.height(), false};
        // A non-empty decoded.reached forces a write even when the cells compare equal, so a
        // transform that alters no cell can still cause the picture to be rewritten.
        done.changed = !decoded.reached.empty() || !SameCells(result, decoded.pixels);
        if (done.changed) {
            // Moves result away, so its size and cells are read above this point.
            grids.push_back(std::move(result));
            edits.replacements.push_back({entry, &grids.back(), {}});
        }
        results.push_back(done);
    }
    // With every picture unchanged there is no write, and the results are still returned.
    if (!edits.empty())
        ApplyArchiveEdits(doc, archive, edits, ops, record);
    return results;
}

} // namespace dat
