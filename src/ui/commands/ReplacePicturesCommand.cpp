/*
 * Writes a prepared set of pictures into the archive as one undoable step; the set moves into the
 * write function, which owns it from then on, and archiveWritten follows in both directions.
 */
#include "ui/commands/ReplacePicturesCommand.h"

#include "ui/EditorDocument.h"

#include <utility>

namespace dat {

ReplacePicturesCommand::ReplacePicturesCommand(EditorDocument& document, const QString& text,
                                               PictureReplacements pictures)
    : ArchiveWriteCommand(document, text,
                          [pictures = std::move(pictures)](Archive& archive, FileChange* record) {
                              pictures.apply(archive.tables, archive.file, record);
                          }) {}

void ReplacePicturesCommand::written(bool) {
    emit document().archiveWritten();
}

} // namespace dat
