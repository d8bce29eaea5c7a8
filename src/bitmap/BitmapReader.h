#pragma once

#include "archive/Document.h"
#include "host/DatError.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace dat {

// The refusal of a bitmap that is not 24 bits per pixel: three lines separated by a
// carriage return, shown as they stand in a message box.
inline constexpr std::string_view BitDepthMessage =
    "        ERROR\rBitmap files should be\r 24 Bits per pixel.";

class BitDepthError : public DatError {
public:
    BitDepthError() : DatError(std::string(BitDepthMessage)) {}
};

// A 24-bit bitmap's pixels, top row first, left to right.
struct Bitmap24 {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels; // width x height, row y at pixels[y * width]

    const Rgb& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads an uncompressed 24-bit Windows bitmap (bottom-up or top-down rows). Every
// header field is checked against the file before use. Throws BitDepthError when the
// file holds another bit depth, DatError (naming the file and the fault) for a missing,
// truncated, compressed or otherwise unusable file. A missing file is never created.
Bitmap24 ReadBitmap24(const std::filesystem::path& path);

// The same checks, with the rows handed over as the file holds them (blue, green, red,
// without padding), in file order, each with its row number y (0 = the top row): first
// sized(width, height) is called (it may throw to stop), then row(y, bgr) for each row.
// Reads the file a slice of rows at a time, never the whole picture at once.
void ReadBitmap24Rows(const std::filesystem::path& path,
                      const std::function<void(int width, int height)>& sized,
                      const std::function<void(int y, const uint8_t* bgr)>& row);

// A 24-bit bitmap file opened and checked as ReadBitmap24Rows does, whose rows can then
// be read in stretches, from several threads at once.
class Bitmap24File {
public:
    explicit Bitmap24File(const std::filesystem::path& path);
    ~Bitmap24File();
    Bitmap24File(const Bitmap24File&) = delete;
    Bitmap24File& operator=(const Bitmap24File&) = delete;

    int width() const;
    int height() const;
    // File rows firstFileRow .. firstFileRow + count - 1 (0 = the first in the file),
    // handed in file order as row(y, bgr) like ReadBitmap24Rows does.
    void readRows(int firstFileRow, int count,
                  const std::function<void(int y, const uint8_t* bgr)>& row) const;

    struct Opened;

private:
    std::unique_ptr<Opened> opened_;
};

// The same reader over the bytes of a whole file; fileName only names it in messages.
Bitmap24 ParseBitmap24(std::span<const uint8_t> fileBytes, std::string_view fileName);

} // namespace dat
