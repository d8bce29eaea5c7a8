#include "FileOps.h"

#include "SystemFile.h"
#include "WindowsErrors.h"

#include <cerrno>
#include <string>
#include <windows.h>

namespace dat {

// Windows has no unnamed files to name later: output sets use named scratch files there.
int FileOps::createUnnamed(const std::filesystem::path&, unsigned, int& fd) {
    fd = -1;
    return EOPNOTSUPP;
}

int FileOps::linkUnnamed(int, const std::filesystem::path&) {
    return EOPNOTSUPP;
}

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
    // A file that another handle holds open cannot be moved over, but it can be moved
    // away (ReplaceFileW would do the same, but refuses a replacement that is open, as the
    // locked scratch file is). A writer killed between the two moves leaves the old file
    // at the name it was moved to, which no clean-up removes.
    std::filesystem::path aside;
    for (int attempt = 0; attempt < 100; ++attempt) {
        aside = to;
        aside += ".replaced-" + std::to_string(attempt);
        if (::GetFileAttributesW(aside.c_str()) == INVALID_FILE_ATTRIBUTES)
            break;
    }
    if (!::MoveFileExW(to.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH))
        return ErrnoOfLastError();
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const int error = ErrnoOfLastError();
        ::MoveFileExW(aside.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
        return error;
    }
    // Open elsewhere, the old file keeps this name until its last handle closes.
    ::DeleteFileW(aside.c_str());
    return 0;
}

int FileOps::flushFolder(const std::filesystem::path&) {
    return 0; // every rename is written through (see rename)
}

bool SystemCanExchangeNames() {
    return false;
}

} // namespace dat
