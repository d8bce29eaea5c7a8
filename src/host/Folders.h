#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dat {

// The program's own folder: where it keeps its scratch files and writes its bitmaps.
// It is the folder of the executable unless overridden (tests give the program a
// temporary folder of its own, so nothing is written into the build tree).
std::filesystem::path ProgramFolder();
void SetProgramFolder(const std::filesystem::path& folder);

// Bare names of the ordinary files of folder whose names end in extension
// (".dat", ".bmp"), case ignored, in the order the folder listing gives them.
std::vector<std::string> ListFilesWithExtension(const std::filesystem::path& folder,
                                                std::string_view extension);

bool FileExists(const std::filesystem::path& path);

// The path that a UTF-8 text names. Paths are UTF-8 text in the programs; where the
// system's own paths are of another kind (UTF-16 on Windows) a path made straight from a
// narrow string would take each byte for a character.
std::filesystem::path PathFromUtf8(std::string_view text);

// A path's extension with its dot, in ASCII lower case ("" when it has none).
std::string LowerCaseExtension(const std::filesystem::path& path);

// Case-insensitive (ASCII) test of a text's ending.
bool EndsWithIgnoringCase(std::string_view text, std::string_view ending);

} // namespace dat
