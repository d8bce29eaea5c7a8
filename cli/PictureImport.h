#pragma once

#include "Arguments.h"

#include "exchange/PictureImport.h"

#include <ostream>
#include <string>

namespace dat::cli {

// --transparent and --keep-indexes as given; UsageError for a --transparent other than 0 to 255.
PictureImportOptions ImportOptionsOf(const ParsedArguments& arguments);

// Writes the colour note of a picture that went in (nothing when it is empty) as a
// warning line on err.
void ReportColourNote(const std::string& colourNote, std::ostream& err);

} // namespace dat::cli
