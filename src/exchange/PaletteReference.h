#pragma once

#include "archive/Document.h"

#include <string_view>

namespace dat {

// A palette as a manifest or an argument names it: a palette number, a full palette entry
// name or its first four characters. Throws DatError, naming the archive archiveName, when
// it names no palette of doc.
int ResolvePalette(const Document& doc, std::string_view archiveName, std::string_view text);

} // namespace dat
