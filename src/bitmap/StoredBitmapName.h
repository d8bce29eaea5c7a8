#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace dat {

// The file a stored image goes to, from the text of the primary name box: the first
// backslash becomes "x", any character a file name cannot hold here ("/", NUL and the
// control characters) becomes "_", and the path is folder / (name + extension). When that
// file exists, the name is cut to its first four characters followed by "2" and the
// path is built again; that second path is used even when it exists (it is replaced).
// An empty text gives the name "_", so no hidden ".bmp" file is made. Whether a file
// exists is asked of exists when given (a set of files about to be written, which counts
// its own), of the folder otherwise. extension is the stored format's (".bmp", ".png").
std::filesystem::path StoredBitmapPath(const std::filesystem::path& folder, std::string_view primaryName,
                                       const std::function<bool(const std::filesystem::path&)>& exists = {},
                                       std::string_view extension = ".bmp");

// The name part alone (before ".bmp"), after the replacements, without the existence test.
std::string StoredBitmapBaseName(std::string_view primaryName);

} // namespace dat
