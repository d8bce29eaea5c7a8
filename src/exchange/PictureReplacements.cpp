/*
 * Tells whether a picture read from a file differs from what its entry shows, and writes a batch
 * of pictures into the archive at once. ShowsHeldPicture is the test; PictureReplacements gathers
 * pictures through add, apply turns them into one set of edits, and report describes them. The
 * batch is kept after apply, so it can still be reported.
 */
#include "exchange/PictureReplacements.h"

#include "exchange/ExchangeText.h"

#include "bitmap/PaletteMatcher.h"
#include "host/DatError.h"
#include "image/ArchiveEdit.h"
#include "image/ImageDecoder.h"
#include "image/ZoomedRender.h"

#include <map>

namespace dat {

bool ShowsHeldPicture(const Document& doc, const FileChannel& channel, int entry,
                      const ImportedPicture& picture, const Palette& colours, RowBuffer& rows) {
    const DecodedImage held = DecodeImage(channel, doc.IndexTable[entry].offset, 0, &rows);
    // Besides settling the answer early, equal sizes make the index arithmetic below valid for
    // both pictures.
    if (held.pixels.width() != picture.width || held.pixels.height() != picture.height)
        return false;
    // The palette index the view's background is matched to. Pictures with their own indexes are
    // compared directly and never use it.
    const uint8_t background =
        picture.matched ? MatchPaletteIndexPlain(colours, ViewBackgroundArgb >> 16 & 0xFF,
                                                 ViewBackgroundArgb >> 8 & 0xFF, ViewBackgroundArgb & 0xFF)
                        : 0;
    for (int y = 1; y <= picture.height; ++y)
        for (int x = 1; x <= picture.width; ++x) {
            // The grid counts from 1, the index list from 0: in a picture 10 wide, x = 3, y = 2 is
            // at 12.
            const size_t at = static_cast<size_t>(y - 1) * picture.width + (x - 1);
            const uint8_t now = picture.indexes[at];
            const uint8_t before = held.pixels.at(x, y);
            const bool reached = held.reached.empty() || held.reached[at] != 0;
            // Matched pictures are compared by colour, since two palette places may hold the same
            // colour and matching can pick either.
            const bool same = picture.matched
                                  ? colours[now] == colours[before] || (!reached && now == background)
                                  : now == before;
            if (!same)
                return false;
        }
    return true;
}

void PictureReplacements::add(int entry, std::string source, ImportedPicture&& picture) {
    // Must come before the move below, which takes the indexes that the rows are made from.
    std::string rows = ImportedRows(picture);
    replacements_.push_back({entry, std::move(source), GridOfPicture(std::move(picture)), std::move(rows)});
}

void PictureReplacements::apply(Document& doc, FileChannel& channel, FileChange* record) const {
    std::map<int32_t, const Replacement*> byChunk;
    ArchiveEdits edits;
    for (const Replacement& replacement : replacements_) {
        const int32_t offset = doc.IndexTable[replacement.entry].offset;
        // The first picture for a chunk stays in the map; a later one for the same offset is only
        // compared with it, and adds no second edit when the grids are equal.
        auto [at, fresh] = byChunk.emplace(offset, &replacement);
        if (!fresh) {
            if (at->second->grid != replacement.grid)
                throw DatError(PrintableText(at->second->source) + " and " +
                               PrintableText(replacement.source) + " differ, but " +
                               PrintableText(doc.EntryNames[at->second->entry]) + " and " +
                               PrintableText(doc.EntryNames[replacement.entry]) +
                               " share one chunk; nothing was written");
            continue;
        }
        // The edit points at the grid held in replacements_, which must not change until the
        // rewrite is done.
        edits.replacements.push_back({replacement.entry, &replacement.grid, replacement.rows});
    }
    if (!edits.empty())
        ApplyArchiveEdits(doc, channel, edits, RealFileOps(), record);
}

void PictureReplacements::report(const Document& doc, int unchanged, std::ostream& out) const {
    for (const Replacement& replacement : replacements_)
        out << PrintableText(doc.EntryNames[static_cast<size_t>(replacement.entry)]) << ": replaced from "
            << PrintableText(replacement.source) << '\n';
    out << replacements_.size() << (replacements_.size() == 1 ? " picture" : " pictures") << " replaced, "
        << unchanged << " unchanged";
}

} // namespace dat
