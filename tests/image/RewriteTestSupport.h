#pragma once

#include "archive/EntryLookup.h"
#include "image/FlipImage.h"
#include "image/SaveImage.h"

#include "archive/IndexLoader.h"
#include "archive/PixelGrid.h"
#include "host/FileChannel.h"
#include "image/ImageDecoder.h"
#include "image/RowEncoder.h"
#include "support/ArchiveBuilder.h"
#include "support/PixelRows.h" // GridOf

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace dat::test {

// A width x height grid whose pixels come from a formula of x and y.
template <class Pixel> PixelGrid GridFrom(int width, int height, Pixel pixel) {
    PixelGrid grid(width, height, 0);
    for (int y = 1; y <= height; ++y)
        for (int x = 1; x <= width; ++x)
            grid.set(x, y, static_cast<uint8_t>(pixel(x, y)));
    grid.markDecoded();
    return grid;
}

inline std::string RowsOf(const PixelGrid& grid) {
    return EncodeRows(grid);
}

// A chunk of length bytes that is no image: tag, size field, filler.
inline std::string PlainChunk(const std::string& tag, size_t length, char filler = 'x') {
    std::string chunk = tag.substr(0, 4) + BigEndian32(static_cast<uint32_t>(length - 8));
    chunk.resize(length, filler);
    return chunk;
}

// An archive written to a temporary folder, opened and loaded as "Open DAT file" does.
struct RewriteArchive {
    explicit RewriteArchive(const std::string& bytes, const std::string& fileName = "ART.DAT") {
        path = folder / fileName;
        WriteWholeFile(path, bytes);
        original = bytes;
        open();
    }
    void open() {
        doc.ArchivePath = path;
        archive.open(path);
        LoadIndex(doc, archive);
        LoadPalettes(doc, archive);
    }
    std::string bytes() const { return ReadWholeFile(path); }
    const IndexRow& entry(int number) const { return doc.IndexTable.at(static_cast<size_t>(number)); }
    PixelGrid decoded(int number) const { return DecodeImage(archive, entry(number).offset).pixels; }
    // Names in the folder other than the archive: scratch files a save left behind.
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(folder.path()))
            if (item.path() != path)
                names.push_back(item.path().filename().string());
        return names;
    }

    TempFolder folder;
    std::filesystem::path path;
    std::string original;
    FileChannel archive;
    Document doc;
};

// "Save Image" as the editor does it: grid into the last entry a typed name selects
// (completed with "RLEi"); false, writing nothing, when no entry bears the name.
inline bool SaveNamed(Document& doc, FileChannel& archive, std::string_view typed, const PixelGrid& grid,
                      FileOps& ops = RealFileOps()) {
    const std::vector<int> target = ResolveEntryName(doc, typed, NameMatch::Last);
    if (target.empty())
        return false;
    SaveImage(doc, archive, target.front(), grid, ops);
    return true;
}

// "flip image" as the editor does it: every entry of a typed name (completed with "RLEi").
inline int FlipNamed(Document& doc, FileChannel& archive, std::string_view typed) {
    return FlipEntries(doc, archive, ResolveEntryName(doc, typed, NameMatch::Every));
}

// The cells of two grids agree (the palette number aside).
inline bool SamePixels(const PixelGrid& a, const PixelGrid& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 1; y <= a.height(); ++y)
        for (int x = 1; x <= a.width(); ++x)
            if (a.at(x, y) != b.at(x, y))
                return false;
    return true;
}

} // namespace dat::test
