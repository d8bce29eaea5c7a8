#pragma once

#include "host/FileChannel.h"

#include <filesystem>
#include <string>

namespace dat {

// A file that outputs must never replace: the archive they are drawn from. A picture or
// palette file written over it (by its own name or a hard link to it) would put the
// export in the archive's place.
struct KeptFile {
    FileIdentity identity; // only device and inode count; all zero keeps nothing
    std::string name;      // as messages name it
};

// The file open on channel (nothing when none is open).
KeptFile KeptFileOf(const FileChannel& channel);

// Whether path leads (through links as well) to the kept file.
bool IsKeptFile(const std::filesystem::path& path, const KeptFile& kept);

// Throws DatError naming target's file when target leads (through links as well) to the
// kept file, before anything is written.
void RefuseReplacingKeptFile(const std::filesystem::path& target, const KeptFile& kept);

} // namespace dat
