#pragma once

#include <filesystem>

namespace dat {

// The folder a command writes its files into, made when missing and removed again when
// the command fails (unless keep() was called). Throws DatError when the path is
// something other than a folder or the folder cannot be made.
class CreatedFolder {
public:
    explicit CreatedFolder(const std::filesystem::path& folder);
    ~CreatedFolder();
    CreatedFolder(const CreatedFolder&) = delete;
    CreatedFolder& operator=(const CreatedFolder&) = delete;
    void keep() { created_.clear(); }

private:
    std::filesystem::path created_;
};

} // namespace dat
