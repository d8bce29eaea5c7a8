#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dat::cli {

// Output files written all or nothing. Each file is first written in full to a scratch
// file beside its final path and flushed; commit() then renames every scratch file over
// its final path. Whatever is not committed when the set is destroyed (a failure on the
// way) is removed, so a failed command leaves no partial output file.
class PendingFiles {
public:
    PendingFiles() = default;
    ~PendingFiles();
    PendingFiles(const PendingFiles&) = delete;
    PendingFiles& operator=(const PendingFiles&) = delete;

    // Writes bytes to a new scratch file for path. Throws DatError naming path.
    void add(const std::filesystem::path& path, std::string_view bytes);
    // Moves every scratch file into place. Throws DatError naming the file that failed.
    void commit();

private:
    struct Pending {
        std::filesystem::path scratch;
        std::filesystem::path target;
    };
    std::vector<Pending> pending_;
};

} // namespace dat::cli
