#pragma once

#include "host/FileOps.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace dat {

// Writes the content of a scratch file being assembled. Offsets are 0-based.
class ScratchWriter {
public:
    ScratchWriter(FileOps& ops, int fd, std::filesystem::path path, std::string targetName)
        : ops_(ops), fd_(fd), path_(std::move(path)), targetName_(std::move(targetName)) {}

    void write(int64_t offset, std::string_view bytes);
    // Copies count bytes of the open file sourceFd, from sourceOffset, to offset.
    void copyFrom(int sourceFd, int64_t sourceOffset, int64_t offset, int64_t count);
    const std::filesystem::path& path() const { return path_; }

private:
    FileOps& ops_;
    int fd_;
    std::filesystem::path path_;
    std::string targetName_;
};

// The scratch file for a new version of target: beside it, target with its extension
// replaced by ".out" ("ART.DAT" -> "ART.out"), or "ART.1.out", "ART.2.out", ... when that
// name is taken.
std::filesystem::path ScratchPathFor(const std::filesystem::path& target, int attempt);

// Replaces the file at target by a new one, all or nothing:
//   1. a scratch file is created beside target (a symbolic link is followed: the file it
//      points at is replaced and the link stays), with target's permission bits;
//   2. writeContent fills it; it is flushed to disk and closed;
//   3. verify checks the scratch file as it now lies on disk (it throws to refuse);
//   4. the scratch file takes target's name in one step and the folder is flushed.
// On any failure the file at target stays as it was, the scratch file is removed and a
// DatError naming target's file says what went wrong.
void ReplaceFileAtomically(const std::filesystem::path& target,
                           const std::function<void(ScratchWriter&)>& writeContent,
                           const std::function<void(const std::filesystem::path& scratch)>& verify,
                           FileOps& ops = RealFileOps());

} // namespace dat
