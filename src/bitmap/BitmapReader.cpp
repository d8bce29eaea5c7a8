#include "bitmap/BitmapReader.h"
#include "archive/ByteReader.h"

#include "archive/Format.h"
#include "host/FileChannel.h"

#include <algorithm>
#include <memory>
#include <new>
#include <system_error>

namespace dat {

namespace {

constexpr int64_t FileHeaderLength = 14;
constexpr int64_t InfoHeaderLength = 40;
constexpr int64_t CoreHeaderLength = 12; // the oldest header: 16-bit width and height
constexpr int64_t FirstHeadersLength = FileHeaderLength + InfoHeaderLength;

// The headers' fields; the caller has checked that the file holds them.
using HeaderBytes = LittleEndianFields;

// Where the rows are and how they are laid out, once the headers have been checked.
struct RowLayout {
    int64_t pixelOffset = 0; // 0-based
    int width = 0;
    int height = 0;
    bool topDown = false;
    int64_t rowStride = 0; // bytes per row with padding
    int64_t rowBytes = 0;  // bytes read from pixelOffset: every row but the last one's padding
};

// Does not return, so the code after a check can rely on the refused condition being false.
[[noreturn]] void Refuse(std::string_view fileName, const std::string& fault) {
    throw DatError(std::string(fileName) + ": " + fault);
}

// header holds at least the first min(fileLength, 54) bytes of the file.
RowLayout CheckHeaders(HeaderBytes header, int64_t fileLength, std::string_view fileName) {
    // The order of the checks matters: each field is read only once earlier checks have shown that
    // the file reaches it. These 18 bytes cover the file header and the four-byte header length at
    // offset 14.
    if (fileLength < FileHeaderLength + 4) {
        Refuse(fileName, "the file is too short to be a bitmap (" + std::to_string(fileLength) + " bytes)");
    }
    const int64_t infoLength = header.u32(14);
    // Held in 64 bits, so a header length near 2^32 cannot wrap the sum. A declared length below
    // 12 still demands 26 bytes: length 4 gives 14 + max(4, 12).
    const int64_t needed = FileHeaderLength + std::max(infoLength, CoreHeaderLength);
    if (fileLength < needed) {
        Refuse(fileName, "the file ends after " + std::to_string(fileLength) + " bytes, inside its " +
                             std::to_string(infoLength) + "-byte information header");
    }
    // The bit depth is looked at first wherever the header kind puts it.
    const uint32_t bitsPerPixel = infoLength == CoreHeaderLength ? header.u16(24)
                                  : infoLength >= 16             ? header.u16(28)
                                                                 : 0;
    // Other lengths below 16 have no depth field to judge, so they fall through to the header
    // length refusal. A 12-byte header with 24 bits passes here and is refused there too, while
    // one with another depth gets the depth message.
    if (infoLength == CoreHeaderLength || infoLength >= 16) {
        if (bitsPerPixel != 24) {
            throw BitDepthError();
        }
    }
    if (infoLength < InfoHeaderLength) {
        Refuse(fileName, "the information header is " + std::to_string(infoLength) +
                             " bytes long; only headers of 40 bytes or more are read");
    }
    // From here on the header is at least 40 bytes long, so the file holds at least 54 bytes and
    // the fields up to offset 33 are present.
    if (const uint32_t compression = header.u32(30); compression != 0) {
        Refuse(fileName, "the bitmap is compressed or uses bit fields (compression " +
                             std::to_string(compression) + "); only uncompressed 24-bit bitmaps are read");
    }
    const int64_t width = header.i32(18);
    const int64_t signedHeight = header.i32(22);
    if (width <= 0) {
        Refuse(fileName, "the width " + std::to_string(width) + " is not a positive number of pixels");
    }
    if (signedHeight == 0) {
        Refuse(fileName, "the height is 0");
    }
    // Negated in 64 bits, because the field value -2147483648 has no positive counterpart in 32
    // bits.
    const int64_t height = signedHeight < 0 ? -signedHeight : signedHeight;
    if (width > MaxImageSide || height > MaxImageSide || width * height > MaxSurfacePixels) {
        Refuse(fileName, "the bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels is larger than a picture can be");
    }
    const int64_t pixelOffset = header.u32(10);
    if (pixelOffset >= fileLength) {
        Refuse(fileName, "the pixel data offset " + std::to_string(pixelOffset) +
                             " lies past the end of the file (" + std::to_string(fileLength) + " bytes)");
    }
    // A gap between the headers and the pixels is accepted, an overlap is not: with a 40-byte
    // information header the pixels may start at byte 54 or later.
    if (pixelOffset < FileHeaderLength + infoLength) {
        Refuse(fileName, "the pixel data offset " + std::to_string(pixelOffset) + " lies inside the headers");
    }
    RowLayout layout;
    layout.pixelOffset = pixelOffset;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.topDown = signedHeight < 0;
    // Rows are padded to a multiple of four bytes: width 5 has 15 colour bytes and gives (15 + 3)
    // / 4 * 4 = 16.
    layout.rowStride = (width * 3 + 3) / 4 * 4;
    // The final row is counted without padding, so a file that stops right after its last pixel is
    // accepted. Width 5 and height 2 need 16 + 15 = 31 bytes.
    layout.rowBytes = layout.rowStride * (height - 1) + width * 3;
    if (pixelOffset + layout.rowBytes > fileLength) {
        Refuse(fileName, "the file ends after " + std::to_string(fileLength) + " bytes, but its " +
                             std::to_string(height) + " rows of " + std::to_string(width) + " pixels need " +
                             std::to_string(layout.rowBytes) + " bytes from byte " +
                             std::to_string(pixelOffset));
    }
    return layout;
}

// File row n holds picture row y.
int PictureRow(const RowLayout& layout, int fileRow) {
    // In a bottom-up file of height 10, file row 0 is picture row 9 and file row 9 is picture row
    // 0.
    return layout.topDown ? fileRow : layout.height - 1 - fileRow;
}

void ConvertRow(const uint8_t* bgr, int width, Rgb* target) {
    for (int x = 0; x < width; ++x, bgr += 3) {
        // The file stores blue, green, red, so the bytes are taken in reverse. Padding is not
        // skipped here; the caller passes the start of each row.
        target[x] = Rgb{bgr[2], bgr[1], bgr[0]};
    }
}

Bitmap24 EmptyBitmap(int width, int height) {
    Bitmap24 bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    return bitmap;
}

Rgb* RowOf(Bitmap24& bitmap, int y) {
    return bitmap.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(bitmap.width);
}

// Checks the headers of the file at path and opens it; layout receives the rows' place.
FileChannel OpenChecked(const std::filesystem::path& path, RowLayout& layout) {
    const std::string fileName = path.filename().string();
    std::error_code error;
    // The form with an error code does not throw, so a missing path reaches the refusal below,
    // which names the file.
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        Refuse(fileName, "the bitmap file does not exist");
    }
    // Directories and other special files are turned away before the channel tries to open them.
    if (!std::filesystem::is_regular_file(status)) {
        Refuse(fileName, "is not a file");
    }
    FileChannel file;
    file.openExisting(path);
    const int64_t fileLength = file.length();
    std::vector<uint8_t> header(static_cast<size_t>(FirstHeadersLength));
    file.readInto(1, header); // zeros past the end; CheckHeaders holds every field to fileLength
    layout = CheckHeaders(HeaderBytes{header}, fileLength, fileName);
    return file;
}

} // namespace

Bitmap24 ParseBitmap24(std::span<const uint8_t> fileBytes, std::string_view fileName) {
    const auto fileLength = static_cast<int64_t>(fileBytes.size());
    const RowLayout layout = CheckHeaders(HeaderBytes{fileBytes}, fileLength, fileName);
    Bitmap24 bitmap = EmptyBitmap(layout.width, layout.height);
    for (int fileRow = 0; fileRow < layout.height; ++fileRow) {
        ConvertRow(fileBytes.data() + layout.pixelOffset + layout.rowStride * fileRow, layout.width,
                   RowOf(bitmap, PictureRow(layout, fileRow)));
    }
    return bitmap;
}

// Defined here rather than in the header, which keeps RowLayout private to this source; the header
// needs only the declaration for its unique_ptr.
struct Bitmap24File::Opened {
    RowLayout layout;
    FileChannel file;
};

Bitmap24File::Bitmap24File(const std::filesystem::path& path) : opened_(std::make_unique<Opened>()) {
    // A refusal thrown by OpenChecked leaves the constructor, and opened_ is released on the way,
    // so an existing Bitmap24File has a checked layout and an opened channel.
    opened_->file = OpenChecked(path, opened_->layout);
}

// Must stand after the definition of Opened, because deleting through the unique_ptr needs the
// complete type.
Bitmap24File::~Bitmap24File() = default;

int Bitmap24File::width() const {
    return opened_->layout.width;
}
int Bitmap24File::height() const {
    return opened_->layout.height;
}

void Bitmap24File::readRows(int firstFileRow, int count,
                            const std::function<void(int y, const uint8_t* bgr)>& row) const {
    const RowLayout& layout = opened_->layout;
    const int64_t endRow = std::min<int64_t>(int64_t{firstFileRow} + std::max(count, 0), layout.height);
    // Slices of about 256 KiB stay in the processor's caches while they are used, and no
    // larger than the rows read (a batch of small files must not leave a large buffer
    // behind each). The buffer lies on a cache line: the kernel copies into one that does
    // not much slower.
    const int64_t rowsPerSlice = std::clamp<int64_t>(
        (int64_t{1} << 18) / layout.rowStride, 1, std::max<int64_t>(endRow - std::max(firstFileRow, 0), 1));
    const auto room = static_cast<size_t>(layout.rowStride * rowsPerSlice);
    const std::unique_ptr<uint8_t[], void (*)(uint8_t*)> slice(
        new (std::align_val_t{64}) uint8_t[room],
        [](uint8_t* bytes) { ::operator delete[](bytes, std::align_val_t{64}); });
    for (int64_t first = std::max(firstFileRow, 0); first < endRow; first += rowsPerSlice) {
        const int64_t rows = std::min<int64_t>(rowsPerSlice, endRow - first);
        const int64_t last = first + rows - 1;
        // The last row of the file may lack its padding.
        const int64_t bytes = layout.rowStride * (rows - 1) + int64_t{layout.width} * 3;
        opened_->file.readInto(layout.pixelOffset + layout.rowStride * first + 1,
                               {slice.get(), static_cast<size_t>(bytes)});
        for (int64_t fileRow = first; fileRow <= last; ++fileRow) {
            row(PictureRow(layout, static_cast<int>(fileRow)),
                slice.get() + layout.rowStride * (fileRow - first));
        }
    }
}

void ReadBitmap24Rows(const std::filesystem::path& path,
                      const std::function<void(int width, int height)>& sized,
                      const std::function<void(int y, const uint8_t* bgr)>& row) {
    const Bitmap24File file(path);
    // Called without a test for an empty function, so sized must be given here. If it throws, no
    // row has been read and the file is closed as the exception leaves.
    sized(file.width(), file.height());
    file.readRows(0, file.height(), row);
}

Bitmap24 ReadBitmap24(const std::filesystem::path& path) {
    Bitmap24 bitmap;
    // The size callback allocates the pixels before the first row arrives, which is what lets the
    // row callback write straight into its place, in whichever order the file holds the rows.
    ReadBitmap24Rows(
        path, [&](int width, int height) { bitmap = EmptyBitmap(width, height); },
        [&](int y, const uint8_t* bgr) { ConvertRow(bgr, bitmap.width, RowOf(bitmap, y)); });
    return bitmap;
}

} // namespace dat
