#pragma once

#include "archive/Document.h"
#include "archive/PixelGrid.h"
#include "bitmap/PictureFile.h"
#include "host/FileChange.h"
#include "host/FileChannel.h"

#include <filesystem>
#include <string>
#include <vector>

namespace dat {

// A picture read by ReadPictureIndexes as an archive image's new content: its grid
// (palette number 0) and the row records to store, which are a 24-bit BMP's rows as
// "Replace Image with bmp" encodes them and empty for every other picture (encoded as
// "Save Image" encodes).
struct PictureContent {
    PixelGrid grid;
    std::string rowRecords; // end to end
};
PictureContent ContentOfPicture(const PictureIndexes& picture);

// "Replace Image with bmp" for any picture file ReadPictureIndexes reads: a file with a
// palette gives its indexes (those whose colours its table gives otherwise than palette
// matched by colour, said in colourNote when given: see IndexMatchNote), any other is
// matched to palette (a 24-bit BMP by the bitmap reader, as before). Returns false,
// writing nothing, when entry is no image entry.
// Throws DatError, writing nothing, when no picture is chosen (empty path), no archive is
// open, the file is unreadable or damaged, or its size differs from the image's. With
// record, what the write did is added to it.
bool ReplaceWithPicture(Document& doc, FileChannel& archive, int entry, const std::filesystem::path& path,
                        const Palette& palette, std::string* colourNote = nullptr,
                        FileChange* record = nullptr);

} // namespace dat
