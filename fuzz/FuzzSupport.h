#pragma once

// What the fuzzers share: a failed check ends the run as a crash, and an input can be
// handed to code that opens files by path through one in-memory file.
#include "archive/Document.h"
#include "archive/Format.h"
#include "archive/IndexLoader.h"
#include "host/DatError.h"
#include "host/FileChannel.h"
#include "host/FileOps.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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

// Durability is not what is fuzzed: the disk flushes are skipped to keep runs fast.
class NoFlushFileOps : public FileOps {
public:
    int flush(int) override { return 0; }
    int flushFolder(const std::filesystem::path&) override { return 0; }
};

// A folder of the fuzzer's own (in memory where it can be), removed when the run ends.
inline const std::filesystem::path& ScratchFolder(const char* fuzzerName) {
    struct Folder {
        explicit Folder(const char* name) {
            namespace fs = std::filesystem;
            const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
            std::string pattern = (base / (std::string(name) + "-XXXXXX")).string();
            Check(::mkdtemp(pattern.data()) != nullptr);
            path = pattern;
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::filesystem::path path;
    };
    static const Folder folder(fuzzerName);
    return folder.path;
}

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What a reader makes of the input, or nothing when it refused it.
template <class Read> auto ReadOrNothing(const Read& read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const DatError&) {
        return std::nullopt;
    }
}

// A picture read from memory and from a file: both refused, or the same indexes, and a
// whole picture within the limits. False when both refused.
template <class Picture>
bool CheckSamePicture(const std::optional<Picture>& fromMemory, const std::optional<Picture>& fromFile) {
    Check(fromMemory.has_value() == fromFile.has_value());
    if (!fromMemory)
        return false;
    Check(fromMemory->indexes == fromFile->indexes);
    Check(fromMemory->width > 0 && fromMemory->height > 0);
    Check(int64_t{fromMemory->width} * fromMemory->height <= MaxSurfacePixels);
    Check(fromMemory->indexes.size() ==
          static_cast<size_t>(fromMemory->width) * static_cast<size_t>(fromMemory->height));
    return true;
}

// Writes the input as the archive at path and opens it; false when its index does not load.
inline bool OpenInputAsArchive(const uint8_t* data, size_t size, const std::filesystem::path& path,
                               FileChannel& archive, Document& doc) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    archive.open(path);
    doc.ArchivePath = path;
    try {
        LoadIndex(doc, archive);
    } catch (const DatError&) {
        return false;
    }
    return true;
}

} // namespace dat::fuzz
