/*
 * Makes a missing folder for the length of an operation; the destructor takes it away unless
 * keep() has cleared the path.
 */
#include "exchange/CreatedFolder.h"

#include "host/DatError.h"

#include <system_error>

namespace dat {

CreatedFolder::CreatedFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return;
    if (std::filesystem::exists(folder, error))
        throw DatError(folder.string() + ": not a folder");
    if (!std::filesystem::create_directory(folder, error) || error)
        throw DatError(folder.string() + ": the folder cannot be made (" + error.message() + ")");
    created_ = folder;
}

// The remove call takes only an empty folder, and its error is dropped because a destructor must
// not throw.
CreatedFolder::~CreatedFolder() {
    std::error_code error;
    if (!created_.empty())
        std::filesystem::remove(created_, error);
}

} // namespace dat
