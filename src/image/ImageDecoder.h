#pragma once

#include "ImageHeader.h"
#include "ZoomedRender.h"
#include "archive/Document.h"
#include "archive/PixelGrid.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dat {

class FileChannel;
class RowBuffer;

// One image chunk turned into palette indexes.
struct DecodedImage {
    ImageHeader header;
    PixelGrid pixels; // width x height cells, the palette number in place of cell (0, 0)
    // One byte per pixel, row by row from the top: 1 where a code set the pixel, 0 where
    // none reached it (those pixels hold 0 and keep the view's background colour).
    // Empty when every pixel was reached, as in every well-formed image.
    std::vector<uint8_t> reached;
};

// Decodes the chunk whose tag is at the 0-based offset. The rows are read as they lie
// in the file, past the chunk's own length if its rows say so; bytes past the end of the
// file are zeros. Allocates width x height bytes (twice when some pixel is not reached);
// callers that draw check the zoomed size first (CheckViewSize). A batch passes one
// reuse for all its images (here and below): their rows are read into its buffer.
DecodedImage DecodeImage(const FileChannel& archive, int32_t offset, int paletteNumber = 0,
                         RowBuffer* reuse = nullptr);
// The same pixels without a grid for the whole image: the rows are decoded into a buffer
// of bandRows rows, and band(firstRow, count, cells) is called for each filled band in
// order from the top (rows firstRow .. firstRow + count - 1, 0-based, width bytes each
// at cells; pixels no code reaches are 0). Nothing is called for an image without
// pixels.
struct BandDecoding {
    ImageHeader header;
    bool everyPixelReached = true; // as an empty DecodedImage::reached says
};
BandDecoding
DecodeImageInBands(const FileChannel& archive, int32_t offset, int bandRows,
                   const std::function<void(int firstRow, int count, const uint8_t* cells)>& band,
                   RowBuffer* reuse = nullptr);
// The same for a chunk held in memory, starting at its tag.
BandDecoding
DecodeImageInBands(std::span<const uint8_t> chunk, int bandRows,
                   const std::function<void(int firstRow, int count, const uint8_t* cells)>& band);
// Where DecodeAndDrawImage draws: zoom x width by zoom x height pixels of 0xFFRRGGBB,
// rows strideInPixels apart, as RenderZoomedInto draws them.
struct ImageDrawing {
    const Palette* colours = nullptr;
    int zoom = 1;
    uint32_t background = ViewBackgroundArgb;
    uint32_t* out = nullptr;
    ptrdiff_t strideInPixels = 0;
};
// DecodeImage, and the picture drawn in the same pass, so that each pixel is written once:
// out ends up as RenderZoomedInto(result.pixels, result.reached, ...) would leave it.
// The caller sizes out from the header (ReadImageHeader) and checks it (CheckViewSize).
DecodedImage DecodeAndDrawImage(const FileChannel& archive, int32_t offset, int paletteNumber,
                                const ImageDrawing& drawing);
// The same as DecodeImage for a chunk held in memory, starting at its tag.
DecodedImage DecodeImageBytes(std::span<const uint8_t> chunk, int paletteNumber = 0);

// Throws DatError when zoom x width by zoom x height exceeds MaxSurfacePixels; what
// names the image in the message ("ART.DAT: u001RLEi").
void CheckViewSize(std::string_view what, int width, int height, int zoom);

// The first palette p (0..PaletteCount - 1) whose entry name begins with the image's
// palette field; current when none does.
int16_t SelectPalette(const Document& doc, std::string_view paletteField, int16_t current);

// An image decoded for a view: its pixels (the palette number in cell (0, 0)), its header,
// and the palette chosen for it.
struct ShownImage {
    DecodedImage image;
    ImageHeader header;
    int16_t palette = 0;
};

// Decodes the image chunk at offset as a view at zoom shows it: the palette is the first
// whose name begins with the image's palette field, currentPalette (the one shown last)
// when none does. Throws DatError when the image at zoom would not fit a view.
ShownImage DecodeForView(const Document& doc, const FileChannel& archive, int32_t offset, int zoom,
                         int16_t currentPalette, RowBuffer* reuse = nullptr);
// The same from the chunk's header, read already (ReadImageHeaderAt).
ShownImage DecodeForView(const Document& doc, const FileChannel& archive, const ImageHeaderAt& chunk,
                         int zoom, int16_t currentPalette, RowBuffer* reuse = nullptr);

} // namespace dat
