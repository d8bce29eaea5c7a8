#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dat {

// The picture library of the program (Qt's image reading and writing, with its format
// plugins): the formats that the core's own readers and writers do not take. The core
// reaches it only through these classes, so that a program that seldom needs it (dat-tool)
// can load it on first use instead of at every start. Nothing here throws: failures come
// back as a text that names the library's reason and the messages it gave.

// A picture file as the library read it.
class LibraryPicture {
public:
    virtual ~LibraryPicture() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // True when the pixels are indexes into a colour table.
    virtual bool hasColourTable() const = 0;
    // The colour table as 0xAARRGGBB; empty without one.
    virtual std::vector<uint32_t> colourTable() const = 0;
    // Row y (0-based from the top) as width indexes; only with a colour table.
    virtual void indexRow(int y, uint8_t* indexes) const = 0;
    // Row y as width 0xAARRGGBB pixels, for every picture; null when the library had no
    // memory for the colours.
    virtual const uint32_t* colourRow(int y) = 0;
    // Row y as width pixels of red, green, blue and alpha, 16 bits each; null when the
    // library had no memory for them.
    virtual const uint16_t* wideColourRow(int y) = 0;
};

// One picture file open for reading.
class LibraryPictureReader {
public:
    virtual ~LibraryPictureReader() = default;
    // Width and height as the file's header gives them, when the format tells them before
    // the pixels are decoded.
    virtual std::optional<std::pair<int, int>> announcedSize() = 0;
    // The whole picture, or null with error set.
    virtual std::unique_ptr<LibraryPicture> read(std::string& error) = 0;
};

enum class LibraryFormat { Png, Bmp };

class PictureLibrary {
public:
    virtual ~PictureLibrary() = default;
    virtual std::unique_ptr<LibraryPictureReader> open(const std::filesystem::path& path) = 0;
    // A PNG file's bytes, held in memory, for reading.
    virtual std::unique_ptr<LibraryPictureReader> openPng(std::string bytes) = 0;
    // A file's bytes for width x height 0xFFRRGGBB pixels (rows packed), or false with
    // error set.
    virtual bool encodeColour(LibraryFormat format, int width, int height, const uint32_t* rgb,
                              std::string& bytes, std::string& error) = 0;
    // A file's bytes for width x height indexes (rows packed) into 256 colours 0xFFRRGGBB.
    virtual bool encodeIndexed(LibraryFormat format, int width, int height, const uint8_t* indexes,
                               const std::array<uint32_t, 256>& colours, std::string& bytes,
                               std::string& error) = 0;
    // The file endings (lower case, without the dot) of every format it reads.
    virtual std::vector<std::string> readableEndings() = 0;
};

// Where a program gets its library: asked on first use, and again after a failure. A
// program sets it at start-up: the editor to Qt's, linked in; dat-tool to a loader of the
// library module.
using PictureLibraryProvider = PictureLibrary& (*)();
void SetPictureLibraryProvider(PictureLibraryProvider provider);

// The program's picture library. Throws DatError when it cannot be had.
PictureLibrary& ThePictureLibrary();

} // namespace dat
