/*
 * Counts the hard links a rewrite leaves on the old file, and words the notice about them.
 */
#include "OtherNames.h"

#include "SystemFile.h"

namespace dat {

int OtherNamesOf(const FileChannel& channel) {
    FileStatus info;
    if (!channel.isOpen() || StatusOfDescriptor(channel.fileDescriptor(), info) != 0 || info.links < 1)
        return 0;
    // The path may lead to a new file by now. With 3 links the answer is 2 while it still leads
    // here, and 3 afterwards.
    FileIdentity atPath;
    const bool pathLeadsHere = IdentityAtPath(channel.path(), atPath) && atPath.sameFile(info.identity);
    return static_cast<int>(info.links) - (pathLeadsHere ? 1 : 0);
}

std::string OtherNamesNotice(const std::string& fileName, int otherNames) {
    const std::string count = std::to_string(otherNames);
    return fileName + " was written as a new file; " +
           (otherNames == 1 ? "its 1 other name (hard link) keeps"
                            : "its " + count + " other names (hard links) keep") +
           " the old bytes";
}

} // namespace dat
