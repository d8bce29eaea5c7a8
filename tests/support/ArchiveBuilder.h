#pragma once

#include "archive/Document.h"
#include "host/Folders.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace dat::test {

// Bytes from a list of values: Bytes({0, 4, 3, 5}).
std::string Bytes(std::initializer_list<int> values);
std::string BigEndian32(uint32_t value);
std::string BigEndian16(uint16_t value);

// An "RLEi" chunk: tag, size field (rows + 18), name, palette, flags, width, height,
// extra, then the row records as given.
std::string ImageChunk(const std::string& name4, const std::string& palette4, int width, int height,
                       const std::string& rows, std::array<uint8_t, 4> flags = {0, 0, 0, 0},
                       uint16_t extra = 0);
// A "CPal" chunk of 256 colour records; colour c of the palette goes into the high
// bytes of the record's intensities.
std::string PaletteChunk(const Palette& palette);
// A palette whose colour c is (c, 255 - c, c / 2), distinct enough for tests.
Palette RampPalette();
// A palette distinct from RampPalette: colour c is (c / 2, c, 255 - c).
Palette SecondPalette();

// Builds an archive in memory from explicit bytes: a head, chunks in file order, gap
// bytes between them, and an index wherever it is placed (after the last chunk unless
// placeIndex() is called earlier).
class ArchiveBuilder {
public:
    // The bytes before the first chunk (a 13-byte head unless set).
    ArchiveBuilder& head(std::string bytes);
    // A chunk at the current end of the file, listed in the index under name8.
    ArchiveBuilder& chunk(const std::string& name8, const std::string& bytes);
    ArchiveBuilder& palette(const std::string& name4, const Palette& palette);
    ArchiveBuilder& image(const std::string& name4, const std::string& palette4, int width, int height,
                          const std::string& rows);
    // Bytes that belong to no chunk.
    ArchiveBuilder& gap(const std::string& bytes);
    // An index entry with explicit values, pointing wherever the test likes.
    ArchiveBuilder& entry(const std::string& name8, uint32_t offset, uint32_t length);
    // Puts the index chunk at the current end instead of after the last chunk.
    ArchiveBuilder& placeIndex();
    // The index size field (by default the index's whole length).
    ArchiveBuilder& indexSizeField(uint32_t size);

    std::string build() const;
    void writeTo(const std::filesystem::path& path) const;

    struct Entry {
        std::string name;
        uint32_t offset;
        uint32_t length;
        bool inBody; // offset counts from the start of the chunks, not of the file
    };

private:
    std::string body_;
    std::optional<std::string> head_;
    std::vector<Entry> entries_;
    std::optional<size_t> indexAt_; // offset within body_
    std::optional<uint32_t> indexSize_;
};

// A temporary folder removed at the end of the test; also made the program's folder,
// so that nothing the code under test writes lands in the source or build tree.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / PathFromUtf8(name); }

private:
    std::filesystem::path path_;
};

std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace dat::test
