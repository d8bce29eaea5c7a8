#pragma once

#include "exchange/ExportSource.h"
#include "exchange/ImageFiles.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dat {

// export-all: every picture of an archive as a file of its own in one folder, with the
// manifest (manifest.json) that import-all maps the files back by.
struct ExportAllOptions {
    PictureFormat format = PictureFormat::Bmp;
    bool indexed = false;                    // palette indexes and the palette, not colours
    std::optional<std::string> only;         // a name pattern, completed as a name is
    std::optional<std::vector<int>> entries; // only these entries (a selection), in index order
};

// Writes the pictures and the manifest into folder (made when missing, removed again when
// the export fails) through one output set that refuses the archive's own file. Each
// picture left out is told to skip(reason) first, which may throw to end the export with
// nothing written. Returns the file names written, in index order. Throws DatError for a
// pattern that matches no picture and for a failed read or write (nothing written).
std::vector<std::string> ExportAllPictures(ExportSource& source, const std::filesystem::path& folder,
                                           const ExportAllOptions& options,
                                           const std::function<void(const std::string& reason)>& skip);

} // namespace dat
