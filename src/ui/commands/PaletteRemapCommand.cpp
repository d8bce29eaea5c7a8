/*
 * Runs a palette remap on the archive as one undoable write and carries the open secondary picture
 * along in memory. The write function leaves its result in an outcome shared with the command, and
 * written() reads it afterwards to decide what to update and which signals to emit. Going
 * forwards, the picture's cells are mapped after a copy is kept; going backwards, that copy is put
 * back.
 */
#include "ui/commands/PaletteRemapCommand.h"

#include "ui/EditorDocument.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace dat {

PaletteRemapCommand::PaletteRemapCommand(EditorDocument& document, const QString& text,
                                         const PaletteRemap& remap, RemapOutcome* outcome)
    : PaletteRemapCommand(document, text, remap, outcome, std::make_shared<RemapOutcome>()) {}

// Taking made as a parameter gives it a name before the base is built: the write function captures
// one pointer to the outcome, and made_ takes over the other.
PaletteRemapCommand::PaletteRemapCommand(EditorDocument& document, const QString& text,
                                         const PaletteRemap& remap, RemapOutcome* outcome,
                                         std::shared_ptr<RemapOutcome> made)
    : ArchiveWriteCommand(document, text,
                          [remap, outcome, made](Archive& archive, FileChange* record) {
                              *made =
                                  RemapPalette(archive.tables, archive.file, remap, RealFileOps(), record);
                              if (outcome)
                                  *outcome = *made;
                          }),
      remap_(remap), made_(std::move(made)), pictureSession_(document.pictureSession_) {}

bool PaletteRemapCommand::remapsSecondary() const {
    const EditorDocument& editor = document();
    const PixelGrid& picture = editor.pictures_[1];
    if (!remap_.pixelMap || pictureSession_ != editor.pictureSession_ || !picture.decoded() ||
        picture.paletteNumber() != remap_.palette)
        return false;
    // A picture the remap left alone keeps its old indexes in the archive, so mapping its cells
    // here would make the two disagree.
    const int shown = editor.shownEntry(EditorDocument::View::Secondary);
    return std::none_of(made_->left.begin(), made_->left.end(),
                        [shown](const PictureLeft& left) { return left.entry == shown; });
}

void PaletteRemapCommand::written(bool backwards) {
    if (!made_->written)
        return; // nothing changed, and the step is not kept
    EditorDocument& editor = document();
    if (backwards && secondaryBefore_) {
        editor.pictures_[1] = *std::exchange(secondaryBefore_, std::nullopt);
        editor.emitWholePictureChanged(EditorDocument::View::Secondary);
    } else if (!backwards && remapsSecondary()) {
        PixelGrid& picture = editor.pictures_[1];
        // Taken before the loop writes over the cells in place, since undo restores this copy
        // rather than mapping back.
        secondaryBefore_ = picture;
        const IndexMap& map = *remap_.pixelMap;
        // Cells no code reached show no colour: they stay as they are, as in the archive.
        const std::vector<uint8_t>& reached = editor.reached(EditorDocument::View::Secondary);
        const auto width = static_cast<size_t>(picture.width());
        // A flag list of any size other than the picture's, such as an empty one, counts every
        // cell as reached. A 4 x 3 picture needs 12 flags, and its row y = 2 starts at flag 4,
        // because rows count from 1.
        const bool allReached = reached.size() != width * static_cast<size_t>(picture.height());
        for (int y = 1; y <= picture.height(); ++y) {
            uint8_t* row = picture.row(y);
            const size_t rowStart = static_cast<size_t>(y - 1) * width;
            for (size_t x = 0; x < width; ++x)
                if (allReached || reached[rowStart + x] != 0)
                    row[x] = map[row[x]];
        }
        editor.emitWholePictureChanged(EditorDocument::View::Secondary);
    }
    if (remap_.recordOrder)
        emit editor.paletteColoursChanged(remap_.palette);
    if (!made_->remapped.empty())
        emit editor.archiveWritten();
}

} // namespace dat
