/*
 * Carries out the host layer's file calls with Win32 handles, while callers hold the C library's
 * int descriptors. Opening creates a handle and wraps it in a descriptor; later calls fetch the
 * handle back and work on it directly. Reads and writes carry their own offset in an OVERLAPPED
 * structure. Most failures are read from GetLastError and turned into errno values, so this must
 * happen before another Win32 call replaces the error.
 */
#include "SystemFile.h"

#include "WindowsErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

namespace dat {

namespace {

// The handle still belongs to the descriptor and must not be closed by itself. A negative fd gives
// the same value as a failed lookup, so callers need a single test.
HANDLE HandleOf(int fd) {
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// Every file is shared for reading, writing and deletion: a rename over the archive, or
// its removal, must not fail because another handle (a reader, the lock) has it open.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Takes over the handle whatever happens: on success closing the descriptor closes it too, and on
// failure it is closed here so that it does not leak.
int Adopt(HANDLE handle, int flags, int& fd) {
    fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        ::CloseHandle(handle);
        return EMFILE;
    }
    return 0;
}

// The halves are joined as unsigned numbers, so that the shift keeps every bit: high 1 and low 2
// give 4294967298.
int64_t Combined(DWORD high, DWORD low) {
    return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

// Owner and group are not filled in; they keep what status held before.
void FromInformation(const BY_HANDLE_FILE_INFORMATION& info, FileStatus& status) {
    status.identity.device = info.dwVolumeSerialNumber;
    status.identity.inode = static_cast<uint64_t>(Combined(info.nFileIndexHigh, info.nFileIndexLow));
    status.identity.size = Combined(info.nFileSizeHigh, info.nFileSizeLow);
    // File times count 100 ns from 1601.
    const int64_t ticks = Combined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    // 25000001 ticks become 2 seconds and 500000100 nanoseconds. The seconds still count from
    // 1601, so they can be compared with each other but are not Unix times.
    status.identity.modifiedSeconds = ticks / 10000000;
    status.identity.modifiedNanoseconds = ticks % 10000000 * 100;
    status.regular = (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    status.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444u : 0666u;
    status.links = info.nNumberOfLinks;
    status.blockSize = 4096;
}

} // namespace

int OpenFile(const std::filesystem::path& path, OpenFor purpose, int& fd) {
    fd = -1;
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    int crtFlags = _O_RDONLY | _O_BINARY;
    switch (purpose) {
    case OpenFor::Reading:
    case OpenFor::ReadingNeverWaiting:
        break;
    case OpenFor::ReadingFoundFile:
        // A symbolic link is opened as itself instead of being followed to its target.
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
        break;
    case OpenFor::ReadingAndWritingOrCreating:
        // Opens an existing file with its contents kept and creates a missing one; the next case
        // then adds write access.
        disposition = OPEN_ALWAYS;
        [[fallthrough]];
    case OpenFor::ReadingAndWriting:
        access |= GENERIC_WRITE;
        crtFlags = _O_RDWR | _O_BINARY;
        break;
    case OpenFor::Folder:
        // CreateFileW opens a folder only when this flag is given.
        flags = FILE_FLAG_BACKUP_SEMANTICS;
        break;
    }
    const HANDLE handle = ::CreateFileW(path.c_str(), access, ShareAll, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ErrnoOfLastError();
    return Adopt(handle, crtFlags, fd);
}

int CreateFileExclusive(const std::filesystem::path& path, unsigned mode, int& fd) {
    fd = -1;
    // Read access as well: the new file is read back before it takes the target's name.
    const DWORD attributes = (mode & 0222u) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    // CREATE_NEW fails when the name is taken, which callers see as EEXIST. The read-only
    // attribute binds later opens, not this handle, so a file made with mode 0444 can still be
    // filled through fd.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll, nullptr,
                                        CREATE_NEW, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ErrnoOfLastError();
    return Adopt(handle, _O_RDWR | _O_BINARY, fd);
}

void CloseFile(int fd) {
    if (fd >= 0)
        ::_close(fd);
}

int StatusOfDescriptor(int fd, FileStatus& status) {
    const HANDLE handle = HandleOf(fd);
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE)
        return EBADF;
    if (!::GetFileInformationByHandle(handle, &info))
        return ErrnoOfLastError();
    FromInformation(info, status);
    return 0;
}

int StatusAtPath(const std::filesystem::path& path, FileStatus& status, bool followLinks) {
    // No access asked: the file's description can be read even while others write it.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // The backup flag lets folders be described as well as files.
    const HANDLE handle = ::CreateFileW(path.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ErrnoOfLastError();
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info);
    // Read before CloseHandle, which could replace the last error.
    const int error = known ? 0 : ErrnoOfLastError();
    ::CloseHandle(handle);
    if (known)
        FromInformation(info, status);
    return error;
}

int ReadAt(int fd, int64_t offset, void* out, size_t count, size_t& got) {
    got = 0;
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE)
        return EBADF;
    OVERLAPPED at{};
    // The offset travels as two 32-bit halves: 2^32 + 5 becomes Offset 5 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    DWORD read = 0;
    // ReadFile counts in a DWORD, so one call asks for at most 1 GiB; a caller wanting more sees a
    // smaller got and must read on.
    const DWORD want = count > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(count);
    if (!::ReadFile(handle, out, want, &read, &at)) {
        // With an offset in OVERLAPPED, a read at or past the end fails with this error. It is
        // turned into success with got still 0.
        if (::GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        return ErrnoOfLastError();
    }
    got = read;
    return 0;
}

int WriteAt(int fd, int64_t offset, std::string_view bytes) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE)
        return EBADF;
    size_t done = 0;
    while (done < bytes.size()) {
        // Worked out anew each round from what is already written, since a write may be split or
        // come up short.
        const uint64_t position = static_cast<uint64_t>(offset) + done;
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const size_t left = bytes.size() - done;
        // A piece of 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        const DWORD want = left > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(left);
        DWORD put = 0;
        if (!::WriteFile(handle, bytes.data() + done, want, &put, &at))
            return ErrnoOfLastError();
        // No progress without an error would repeat forever, so it is reported as a failure.
        if (put == 0)
            return EIO;
        done += put;
    }
    return 0;
}

int FlushFile(int fd) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE)
        return EBADF;
    return ::FlushFileBuffers(handle) ? 0 : ErrnoOfLastError();
}

// Does the full flush, which covers the file's data along with what describes it.
int FlushFileData(int fd) {
    return FlushFile(fd);
}

int RemoveName(const std::filesystem::path& path) {
    if (::DeleteFileW(path.c_str()))
        return 0;
    // A read-only file is removed as well, as unlink removes it.
    if (::GetLastError() == ERROR_ACCESS_DENIED) {
        // The refusal may come from the read-only attribute alone, so that is cleared and the
        // deletion tried again. These calls can change the last error, so the first refusal is put
        // back for the return below.
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
            ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}) &&
            ::DeleteFileW(path.c_str()))
            return 0;
        ::SetLastError(ERROR_ACCESS_DENIED);
    }
    return ErrnoOfLastError();
}

bool TryLockExclusive(int fd) {
    // Windows' locks keep every other handle from the bytes they cover, so the lock covers
    // one byte that no archive reaches (offsets stay below 2^31).
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    OVERLAPPED at{};
    at.Offset = 0;
    // The high half counts in units of 2^32, and 0x40000000 is 2^30, which together make 2^62.
    at.OffsetHigh = 0x40000000u; // byte 2^62
    // Returns at once when the byte is already locked; the 1 and 0 are the low and high halves of
    // the length.
    return ::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

void TakeOwnerOf(int, const FileStatus&) {
    // A new file's owner and access list come from the folder, as every program's do.
}

unsigned NewFileMode() {
    // There is no umask to subtract here. Passed to CreateFileExclusive, the write bits give a
    // file that is not read-only.
    return 0666u;
}

size_t DescriptorLimit() {
    return 2048; // the C library's table of descriptors
}

std::filesystem::path RunningProgramPath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        // A path that does not fit is cut and the buffer's size returned, so only a smaller length
        // proves the path whole. It excludes the closing null, which resize drops.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        // From 260 the size doubles up to 33280; a path that does not fit even then gives an empty
        // result.
        if (buffer.size() >= 32768)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace dat
