#include "FileOps.h"

#include "SystemFile.h"
#include "WindowsErrors.h"

#include <cerrno>
#include <windows.h>

namespace dat {

int FileOps::copyRange(int fromFd, int64_t fromOffset, int toFd, int64_t toOffset, int64_t count) {
    return CopyByReading(fromFd, fromOffset, toFd, toOffset, count);
}

int FileOps::cloneRange(int, int64_t, int, int64_t, int64_t) {
    return EOPNOTSUPP;
}

int FileOps::flushFileSystem(int) {
    return ENOSYS; // a volume is flushed only by an administrator: each file is flushed instead
}

int FileOps::exchange(const std::filesystem::path&, const std::filesystem::path&) {
    return ENOSYS;
}

int FileOps::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Written through: the call returns once the move is on disk, which stands in for the
    // flush of the folder that POSIX systems make after a rename.
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    const DWORD moveError = ::GetLastError();
    if (moveError != ERROR_ACCESS_DENIED && moveError != ERROR_SHARING_VIOLATION)
        return ErrnoOfWindowsError(moveError);
    // A file that another handle holds open cannot be moved over, but it can be replaced:
    // the open file loses the name and lives on until its last handle closes.
    if (::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return 0;
    const DWORD replaceError = ::GetLastError();
    return ErrnoOfWindowsError(replaceError == ERROR_FILE_NOT_FOUND ? moveError : replaceError);
}

int FileOps::flushFolder(const std::filesystem::path&) {
    return 0; // every rename is written through (see rename)
}

bool SystemCanExchangeNames() {
    return false;
}

} // namespace dat
