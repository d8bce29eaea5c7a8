/*
 * Finds the picture chunks that a palette draws and decodes one of them into palette indexes. The
 * search matches each header's palette field against the first four characters of the palette
 * names, then compares chunk offsets, so palette entries that share a chunk count as one palette.
 * The decoder tests the chunk's place and size before it allocates a grid, and puts what it finds
 * wrong into the result's fault text.
 */
#include "PalettePictures.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/PaletteRewrite.h"
#include "host/FileChannel.h"
#include "image/ChunkCoverage.h"
#include "image/ImageHeader.h"
#include "image/RowDecoder.h"

#include <algorithm>
#include <map>

namespace dat {

std::vector<PalettePicture> PicturesDrawnWith(const Document& doc, const FileChannel& archive,
                                              int paletteNumber) {
    std::vector<PalettePicture> pictures;
    if (PaletteEntryNumber(doc, paletteNumber) == NoEntry)
        return pictures;
    // The chunk of each palette number, and the palette a name part selects: the first
    // that bears it, as the views select it.
    std::vector<int32_t> paletteChunks;
    std::map<std::string, int, std::less<>> selected;
    for (int entry = 0; entry < doc.EntryCount; ++entry) {
        const std::string& name = doc.EntryNames[static_cast<size_t>(entry)];
        if (!IsPaletteEntryName(name))
            continue;
        // try_emplace keeps the first palette of a name: when palettes 2 and 5 share four
        // characters, the name stays with 2. The size is read before the push below, so it is this
        // palette's own number.
        selected.try_emplace(name.substr(0, 4), static_cast<int>(paletteChunks.size()));
        paletteChunks.push_back(doc.IndexTable[static_cast<size_t>(entry)].offset);
    }
    // Relies on the NoEntry return above to keep paletteNumber within the chunks just gathered.
    const int32_t paletteChunk = paletteChunks[static_cast<size_t>(paletteNumber)];
    std::map<int32_t, size_t> pictureAt; // chunk offset -> pictures element
    for (int entry = 0; entry < doc.EntryCount; ++entry) {
        const IndexRow& row = doc.IndexTable[static_cast<size_t>(entry)];
        if (!IsImageEntryName(doc.EntryNames[static_cast<size_t>(entry)]) || row.length < ImageHeaderLength)
            continue;
        const ImageHeader header = ReadImageHeader(archive, row.offset);
        if (header.tag != ImageTag)
            continue;
        const auto drawnWith = selected.find(header.palette);
        if (drawnWith == selected.end() ||
            paletteChunks[static_cast<size_t>(drawnWith->second)] != paletteChunk)
            continue;
        // The size is the place a new element will take. If entries 3 and 7 list one chunk, 3
        // creates the element and 7 is only added to its entries.
        auto [at, fresh] = pictureAt.try_emplace(row.offset, pictures.size());
        if (fresh)
            pictures.push_back({{}, row.offset});
        pictures[at->second].entries.push_back(entry);
    }
    return pictures;
}

PictureIndexes DecodePictureIndexes(const Document& doc, const FileChannel& archive, int entry) {
    PictureIndexes result;
    const IndexRow& row = doc.IndexTable.at(static_cast<size_t>(entry));
    // Summed in 64 bits, since a large offset plus a length could overflow 32.
    if (int64_t{row.offset} + row.length > archive.length()) {
        result.fault = "it runs past the end of the file";
        return result;
    }
    if (std::optional<std::string> reason = UncoveredPictureReason(doc, archive, entry, "it")) {
        result.fault = *reason;
        return result;
    }
    const ImageHeader header = ReadImageHeader(archive, row.offset);
    // Set ahead of the checks that follow: a picture without width or height counts as decoded and
    // exact, and one with faulty rows keeps its grid beside the fault.
    result.decoded = true;
    result.grid = PixelGrid(header.width, header.height, 0);
    if (header.width == 0 || header.height == 0)
        return result;
    const int64_t rowBytes = int64_t{row.length} - ImageHeaderLength;
    // Archive positions count from 1, hence the extra 1 to reach the first byte after the header.
    RowBytes rows(archive, int64_t{row.offset} + ImageHeaderLength + 1, rowBytes);
    const int64_t end =
        DecodeRowRecords(rows, header.width, header.height, result.grid.row(1), nullptr, result.reachedEnds);
    // An overrun is tested first, so it is the fault named when rows also stop short.
    if (end > rowBytes)
        result.fault = "its rows run past the end of its chunk";
    else if (std::any_of(result.reachedEnds.begin(), result.reachedEnds.end(),
                         [&](int reached) { return reached != header.width; }))
        result.fault = "its rows stop short of its width";
    return result;
}

} // namespace dat
