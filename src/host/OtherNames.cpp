#include "OtherNames.h"

#include <sys/stat.h>

namespace dat {

int OtherNamesOf(const FileChannel& channel) {
    struct stat info {};
    if (!channel.isOpen() || ::fstat(channel.fileDescriptor(), &info) != 0 || info.st_nlink < 1)
        return 0;
    FileIdentity atPath;
    const bool pathLeadsHere = IdentityAtPath(channel.path(), atPath) &&
                               atPath.device == static_cast<uint64_t>(info.st_dev) &&
                               atPath.inode == static_cast<uint64_t>(info.st_ino);
    return static_cast<int>(info.st_nlink) - (pathLeadsHere ? 1 : 0);
}

std::string OtherNamesNotice(const std::string& fileName, int otherNames) {
    const std::string count = std::to_string(otherNames);
    return fileName + " was written as a new file; " +
           (otherNames == 1 ? "its 1 other name (hard link) keeps"
                            : "its " + count + " other names (hard links) keep") +
           " the old bytes";
}

} // namespace dat
