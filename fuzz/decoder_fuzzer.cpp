// Any bytes as the rows of an image: the first four bytes give the width and height
// (big-endian, 15 bits each), the rest are row records. Decodes every row through the
// row reader code by code, checking that codes stay inside their row and that reading
// moves forward; for images up to 65536 pixels the decoder's own fast path (whole
// literal groups, wide stores) must give the same pixels and reached mask; the first
// rows are also encoded again and must read back as they decoded.
#include "archive/Format.h"
#include "image/ImageDecoder.h"
#include "image/RowEncoder.h"
#include "image/RowReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Reads one row into row (width bytes, left as they were where no code reaches).
dat::RowRecord readRow(dat::RowReader& reader, int width, std::vector<uint8_t>& row) {
    int expectedColumn = 1;
    const dat::RowRecord record = reader.readRow([&](const dat::RowCode& code) {
        check(code.column == expectedColumn);
        check(code.count >= 0 && code.column + code.count <= width + 1);
        check(code.length == 1 || code.length == 2);
        for (int i = 0; i < code.count; ++i)
            row[static_cast<size_t>(code.column - 1 + i)] = code.index;
        expectedColumn += code.count;
    });
    check(record.nextRowPosition >= record.lengthPosition + 2);
    check(record.nextRowPosition <=
          record.lengthPosition + 2 + (record.codeCount > 0 ? record.codeCount + 1 : 0));
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const int width = (data[0] << 8 | data[1]) & 0x7FFF;
    const int height = (data[2] << 8 | data[3]) & 0x7FFF;
    if (int64_t{width} * height > dat::MaxSurfacePixels)
        return 0; // refused before decoding, as a view would refuse it
    const std::span<const uint8_t> rows(data + 4, size - 4);

    // Small images are decoded whole, code by code and by the decoder; large ones go
    // through one row buffer, so that the work stays bounded by the codes read.
    const bool whole = int64_t{width} * height <= (int64_t{1} << 16);
    dat::RowReader reader(rows, 1, width);
    std::vector<uint8_t> row(static_cast<size_t>(width), 0);
    std::vector<uint8_t> pixels, reached;
    std::vector<std::vector<uint8_t>> firstRows;
    for (int y = 1; y <= height; ++y) {
        if (y <= 3 || whole)
            std::fill(row.begin(), row.end(), uint8_t{0});
        const dat::RowRecord record = readRow(reader, width, row);
        (void)record;
        if (whole) {
            pixels.insert(pixels.end(), row.begin(), row.end());
            int end = 0;
            dat::RowReader again(rows, record.lengthPosition, width);
            again.readRow([&](const dat::RowCode& code) { end = code.column - 1 + code.count; });
            for (int x = 0; x < width; ++x)
                reached.push_back(x < end ? 1 : 0);
        }
        if (y <= 3 && width > 0)
            firstRows.push_back(row);
    }
    if (whole) {
        // The chunk as the decoder sees it: a 26-byte header, then the rows.
        std::vector<uint8_t> chunk(26, 0);
        chunk[20] = data[0] & 0x7F, chunk[21] = data[1], chunk[22] = data[2] & 0x7F, chunk[23] = data[3];
        chunk.insert(chunk.end(), rows.begin(), rows.end());
        const dat::DecodedImage image = dat::DecodeImageBytes(chunk);
        check(image.pixels.width() == width && image.pixels.height() == height);
        for (int y = 1; y <= height && width > 0; ++y)
            check(std::equal(image.pixels.row(y), image.pixels.row(y) + width,
                             pixels.begin() + static_cast<ptrdiff_t>(y - 1) * width));
        const bool allReached = std::all_of(reached.begin(), reached.end(), [](uint8_t r) { return r == 1; });
        check(image.reached.empty() ? allReached : image.reached == reached);
    }

    for (const std::vector<uint8_t>& decoded : firstRows) {
        const std::string record = dat::EncodeRow(decoded);
        dat::RowReader again({reinterpret_cast<const uint8_t*>(record.data()), record.size()}, 1, width);
        std::vector<uint8_t> readBack(decoded.size(), 0);
        const dat::RowRecord read = readRow(again, width, readBack);
        check(readBack == decoded);
        check(read.rowLength == record.size() && !read.spills && !read.finishedPastEnd);
    }
    return 0;
}
