#pragma once

// The archive the palette work is tried on, by dat-tool and in the editor: three pictures
// on one palette (one of them with an alias), one on another, and what each of them shows.

#include "archive/IndexLoader.h"
#include "host/FileChannel.h"
#include "image/ImageDecoder.h"
#include "image/RowEncoder.h"
#include "support/ArchiveBuilder.h"
#include "support/PixelRows.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace dat::test {

// Colour c is (c, 255 - c, c / 2), but for greys of mixed lightness at 20..29 and colours
// 9 and 200, which repeat colour 3.
inline Palette WorkPalette() {
    Palette palette = RampPalette();
    const int greys[] = {90, 10, 250, 40, 160, 0, 200, 70, 120, 30};
    for (int i = 0; i < 10; ++i)
        palette[static_cast<size_t>(20 + i)].fill(static_cast<uint8_t>(greys[i]));
    palette[9] = palette[3];
    palette[200] = palette[3];
    return palette;
}

// A palette chunk whose records differ in every byte: the first field and the low bytes
// hold the colour's number, so that a record that moves is seen to move whole.
inline std::string NumberedPaletteChunk(const Palette& palette) {
    std::string chunk = "CPal" + BigEndian32(14 + 256 * 8) + std::string(14, '\x01');
    for (int c = 0; c < 256; ++c) {
        chunk += BigEndian16(static_cast<uint16_t>(c));
        for (uint8_t component : palette[static_cast<size_t>(c)])
            chunk += Bytes({component, c});
    }
    return chunk;
}

inline std::string WorkPicture(const std::string& name4, const std::string& palette4,
                               std::initializer_list<std::initializer_list<int>> rows) {
    const PixelGrid grid = GridOf(rows);
    return ImageChunk(name4, palette4, grid.width(), grid.height(), EncodeRows(grid));
}

inline constexpr size_t WorkHead = 13;
inline constexpr size_t WorkPaletteRecords = WorkHead + 22; // p000's records

// Three pictures on p000 (u002 with an alias, a002), one on p001 that uses the same
// indexes; with shortRows, s000 on p000 too, whose row stops short of its width.
inline std::string WorkArchive(bool shortRows = false) {
    const std::string p000 = NumberedPaletteChunk(WorkPalette());
    const std::string u000 = WorkPicture("u000", "p000", {{3, 3, 9}, {5, 7, 9}});
    const std::string u001 = WorkPicture("u001", "p000", {{7, 22}, {27, 5}});
    const std::string u002 = WorkPicture("u002", "p000", {{255, 3, 7, 22, 22}});
    ArchiveBuilder archive;
    archive.chunk("p000CPal", p000).chunk("u000RLEi", u000).chunk("u001RLEi", u001).chunk("u002RLEi", u002);
    archive.entry("a002RLEi", static_cast<uint32_t>(WorkHead + p000.size() + u000.size() + u001.size()),
                  static_cast<uint32_t>(u002.size()));
    archive.palette("p001", SecondPalette()).chunk("v000RLEi", WorkPicture("v000", "p001", {{3, 7, 9}}));
    if (shortRows)
        archive.image("s000", "p000", 3, 1, Bytes({0, 4, 2, 100}));
    return archive.build();
}

struct ArchiveOnDisk {
    explicit ArchiveOnDisk(const std::filesystem::path& path) {
        channel.openExisting(path);
        LoadIndex(doc, channel);
        LoadPalettes(doc, channel);
    }
    int entry(const std::string& name) const {
        const auto at = std::find(doc.EntryNames.begin(), doc.EntryNames.end(), name);
        return at == doc.EntryNames.end() ? -1 : static_cast<int>(at - doc.EntryNames.begin());
    }
    std::string chunk(const std::string& name) const {
        const IndexRow& row = doc.IndexTable.at(static_cast<size_t>(entry(name)));
        return channel.read(int64_t{row.offset} + 1, row.length);
    }
    FileChannel channel;
    Document doc;
};

// What every picture shows: each pixel's colour, in the palette the views draw it with.
inline std::map<std::string, std::vector<Rgb>> Looks(const std::filesystem::path& path) {
    const ArchiveOnDisk archive(path);
    std::map<std::string, std::vector<Rgb>> looks;
    for (int entry = 0; entry < archive.doc.EntryCount; ++entry) {
        const std::string& name = archive.doc.EntryNames[static_cast<size_t>(entry)];
        if (!name.ends_with("RLEi"))
            continue;
        const IndexRow& row = archive.doc.IndexTable[static_cast<size_t>(entry)];
        const DecodedImage image = DecodeImage(archive.channel, row.offset);
        const int palette = SelectPalette(archive.doc, image.header.palette, -1);
        for (int y = 1; y <= image.pixels.height(); ++y)
            for (int x = 1; x <= image.pixels.width(); ++x)
                looks[name].push_back(
                    archive.doc.PaletteRGB[static_cast<size_t>(palette)][image.pixels.at(x, y)]);
    }
    return looks;
}

} // namespace dat::test
