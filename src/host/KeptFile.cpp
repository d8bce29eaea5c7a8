/*
 * Compares files by identity, not by name: KeptFileOf records the open archive's, and
 * RefuseReplacingKeptFile throws when IsKeptFile finds the same one at a target.
 */
#include "KeptFile.h"

#include "DatError.h"

namespace dat {

KeptFile KeptFileOf(const FileChannel& channel) {
    if (!channel.isOpen())
        return {};
    return {channel.identity(), channel.path().filename().string()};
}

bool IsKeptFile(const std::filesystem::path& path, const KeptFile& kept) {
    // KeptFileOf gives this all-zero identity for a closed channel, and it must match no path.
    if (kept.identity.device == 0 && kept.identity.inode == 0)
        return false;
    FileIdentity now;
    return IdentityAtPath(path, now) && now.sameFile(kept.identity);
}

void RefuseReplacingKeptFile(const std::filesystem::path& target, const KeptFile& kept) {
    if (IsKeptFile(target, kept))
        throw DatError(
            target.filename().string() + ": that is the archive " + kept.name +
            " (the same file); an export never replaces the archive it reads; nothing was written");
}

} // namespace dat
