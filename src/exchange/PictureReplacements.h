#pragma once

#include "exchange/PictureImport.h"

#include "archive/Document.h"
#include "archive/PixelGrid.h"
#include "host/FileChannel.h"
#include "image/RowDecoder.h"

#include <ostream>
#include <string>
#include <vector>

namespace dat {

struct FileChange;

// Pictures read back from files (import-all's folder, a sprite sheet's cells) and put into
// the archive together: what decides that a picture changed, and the one rewrite.

// Whether picture, read for entry by import's rules (matched to colours, or its indexes
// taken), shows what the entry holds now: the same indexes, or for matched colours the same
// colours (where no code reaches a pixel, the view's background that an export drew there).
// rows serves a batch of pictures.
bool ShowsHeldPicture(const Document& doc, const FileChannel& channel, int entry,
                      const ImportedPicture& picture, const Palette& colours, RowBuffer& rows);

// The pictures that go in with one rewrite, all or none.
class PictureReplacements {
public:
    struct Replacement {
        int entry = 0;
        std::string source; // the file (and place) it came from, raw, as messages name it
        PixelGrid grid;
        std::string rows; // the row records ImportedRows gives
    };

    void add(int entry, std::string source, ImportedPicture&& picture);
    const std::vector<Replacement>& replacements() const { return replacements_; }

    // Writes every replacement in one rewrite (nothing when there is none), adding what it
    // did to record when given. Entries sharing one chunk take one picture: two that differ
    // refuse the whole batch, with nothing written.
    void apply(Document& doc, FileChannel& channel, FileChange* record = nullptr) const;
    // What went in, a line a picture ("u012RLEi: replaced from FILE"), then the count of
    // the pictures replaced and of those unchanged, without an end of line.
    void report(const Document& doc, int unchanged, std::ostream& out) const;

private:
    std::vector<Replacement> replacements_;
};

} // namespace dat
