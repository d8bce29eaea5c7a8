#pragma once

#include <QString>

#include <filesystem>
#include <system_error>

namespace dat {

// A path as status lines and messages name it: made absolute where it can be.
inline QString FullPathText(const std::filesystem::path& path) {
    std::error_code ignored;
    const std::filesystem::path full = std::filesystem::absolute(path, ignored);
    return QString::fromStdString((full.empty() ? path : full).string());
}

} // namespace dat
