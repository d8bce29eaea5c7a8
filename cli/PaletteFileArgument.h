#pragma once

#include "bitmap/PaletteFiles.h"

#include <filesystem>

namespace dat::cli {

// The palette file format a path argument's ending names; UsageError naming role ("IN")
// for any other ending.
PaletteFileFormat PaletteFileFormatArgument(const std::filesystem::path& path, const char* role);

} // namespace dat::cli
