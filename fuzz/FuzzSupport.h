#pragma once

// What the fuzzers share: a failed check ends the run as a crash, and an input can be
// handed to code that opens files by path through one in-memory file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace dat::fuzz {

inline void Check(bool condition) {
    if (!condition)
        std::abort();
}

// The input as the content of an in-memory file, rewritten for each input; returns a
// path that opens it.
inline std::string InputAsFile(const uint8_t* data, size_t size) {
    static const int fd = [] {
        const int created = ::memfd_create("fuzz-input", 0);
        Check(created >= 0);
        return created;
    }();
    Check(::ftruncate(fd, 0) == 0 && ::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace dat::fuzz
