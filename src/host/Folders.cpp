/*
 * Finds the programs' own folder, lists files and tests names and endings. SetProgramFolder and
 * ProgramFolder share one static path with no lock around it, so set it before other threads ask.
 * A folder that cannot be read gives a short or empty list, not an exception.
 */
#include "Folders.h"

#include "SystemFile.h"

#include <cctype>

namespace dat {

namespace {

// Built on first use, so it is ready even for a call made while other statics are initialised.
// Empty means no override.
std::filesystem::path& programFolderOverride() {
    static std::filesystem::path folder;
    return folder;
}

} // namespace

std::filesystem::path ProgramFolder() {
    if (!programFolderOverride().empty())
        return programFolderOverride();
    const std::filesystem::path executable = RunningProgramPath();
    if (executable.empty())
        return std::filesystem::current_path();
    return executable.parent_path();
}

// An empty folder removes the override again.
void SetProgramFolder(const std::filesystem::path& folder) {
    programFolderOverride() = folder;
}

std::string LowerCaseExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // Other bytes, those of UTF-8 letters included, stay as they are in every locale.
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
    if (ending.size() > text.size())
        return false;
    // The size check above keeps this subtraction from wrapping: "ART.DAT" with ".dat" starts at 7
    // - 4 = 3.
    auto tail = text.substr(text.size() - ending.size());
    for (size_t i = 0; i < ending.size(); ++i) {
        // std::tolower is undefined for negative values, which a plain char above 127 can be.
        if (std::tolower(static_cast<unsigned char>(tail[i])) !=
            std::tolower(static_cast<unsigned char>(ending[i])))
            return false;
    }
    return true;
}

std::vector<std::string> ListFilesWithExtension(const std::filesystem::path& folder,
                                                std::string_view extension) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator entries(
        folder, std::filesystem::directory_options::skip_permission_denied, error);
    for (std::filesystem::directory_iterator end; !error && entries != end; entries.increment(error)) {
        std::string name = entries->path().filename().string();
        if (name.empty() || name[0] == '.' || !EndsWithIgnoringCase(name, extension))
            continue; // dot files are the hidden files here
        // An error of its own, so one unreadable entry is skipped without ending the loop.
        std::error_code statError;
        if (!entries->is_regular_file(statError)) // follows a symbolic link, as a listing should
            continue;
        names.push_back(std::move(name));
    }
    return names;
}

std::filesystem::path PathFromUtf8(std::string_view text) {
    // The char8_t string is what tells the path constructor that the bytes are UTF-8.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

bool FileExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace dat
