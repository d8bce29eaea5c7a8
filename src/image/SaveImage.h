#pragma once

#include "archive/Document.h"
#include "host/FileChannel.h"
#include "host/FileOps.h"

#include <string>
#include <string_view>

namespace dat {

// "Save Image": writes SecondaryPixels into the archive in place of the image named by
// text2 ("RLEi" is appended to a name of exactly four characters; when several entries
// bear the name, the last one is the target), through ReplaceImageChunk.
// Returns false, writing nothing, when no entry bears the name. Throws DatError, writing
// nothing, when no archive is open or the image cannot be replaced (see ReplaceImageChunk).
bool SaveImage(Document& doc, FileChannel& archive, std::string_view text2, FileOps& ops = RealFileOps());

// The target name of a save: text2, with "RLEi" appended when it is exactly four
// characters long.
std::string SaveTargetName(std::string_view text2);

} // namespace dat
