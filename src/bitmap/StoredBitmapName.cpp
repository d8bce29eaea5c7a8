#include "bitmap/StoredBitmapName.h"

#include "host/Folders.h"

namespace dat {

std::string StoredBitmapBaseName(std::string_view primaryName) {
    std::string name(primaryName);
    if (const size_t backslash = name.find('\\'); backslash != std::string::npos) {
        name[backslash] = 'x';
    }
    // Whatever would leave the folder or cannot stand in a file name becomes "_".
    for (char& c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '/' || code < 32 || code == 127) {
            c = '_';
        }
    }
    if (name.empty()) {
        name.assign(1, '_'); // not ".bmp", which would be a hidden file
    }
    return name;
}

std::filesystem::path StoredBitmapPath(const std::filesystem::path& folder, std::string_view primaryName,
                                       const std::function<bool(const std::filesystem::path&)>& exists,
                                       std::string_view extension) {
    const std::string name = StoredBitmapBaseName(primaryName);
    std::filesystem::path path = folder / (name + std::string(extension));
    if (exists ? exists(path) : FileExists(path)) {
        path = folder / (name.substr(0, 4) + "2" + std::string(extension));
    }
    return path;
}

} // namespace dat
