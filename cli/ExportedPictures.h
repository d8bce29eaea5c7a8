#pragma once

#include "ArchiveAccess.h"

#include <string>

namespace dat::cli {

// Which pictures an export writes. export-all and collage leave the others out, and
// import-all numbers a name met again ("-2", "-3", ...) over the same pictures that
// export-all wrote, so that each file goes back to the picture it came from.

// Whether image entry's header gives it pixels (a width and a height above 0).
bool HasPixels(const OpenedArchive& archive, int entry);

// Why an export leaves image entry out at the archive's zoom, judged from its header and
// the bytes the file holds before anything is decoded; empty when it is written.
std::string ExportSkipReason(const OpenedArchive& archive, int entry);

} // namespace dat::cli
