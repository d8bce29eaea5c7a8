/*
 * Counts how many pixels use each palette index, in one decoded picture or summed over the
 * pictures drawn with a palette.
 */
#include "PaletteUsage.h"

namespace dat {

IndexCounts CountIndexes(const PictureIndexes& indexes) {
    IndexCounts counts{};
    const PixelGrid& grid = indexes.grid;
    // Grid rows count from 1 and reachedEnds from 0. The second bound covers a picture whose rows
    // were not decoded, such as one of zero width, where reachedEnds is empty.
    for (int y = 1; y <= grid.height() && static_cast<size_t>(y) <= indexes.reachedEnds.size(); ++y) {
        const uint8_t* row = grid.row(y);
        const int reached = indexes.reachedEnds[static_cast<size_t>(y - 1)];
        for (int x = 0; x < reached; ++x)
            ++counts[row[x]];
    }
    return counts;
}

PaletteUsage CountPaletteUsage(const Document& doc, const FileChannel& archive, int paletteNumber) {
    PaletteUsage usage;
    for (PalettePicture& picture : PicturesDrawnWith(doc, archive, paletteNumber)) {
        // Read before picture is moved into counted below.
        const int entry = picture.entries.front();
        const PictureIndexes indexes = DecodePictureIndexes(doc, archive, entry);
        PictureUsage counted{std::move(picture), indexes.decoded, {}, indexes.fault};
        // Asks for decoded, not exact: an inexact picture still adds the pixels its codes reach.
        if (indexes.decoded) {
            counted.counts = CountIndexes(indexes);
            for (size_t i = 0; i < usage.counts.size(); ++i)
                usage.counts[i] += counted.counts[i];
        }
        usage.pictures.push_back(std::move(counted));
    }
    return usage;
}

} // namespace dat
