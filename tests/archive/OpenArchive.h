#pragma once

#include "host/FileChannel.h"
#include "support/ArchiveBuilder.h"

#include <string>

namespace dat::test {

// Writes bytes as ART.DAT in the folder and opens it the way the editor does.
inline FileChannel OpenArchive(const TempFolder& folder, const std::string& bytes,
                               const std::string& name = "ART.DAT") {
    WriteWholeFile(folder / name, bytes);
    FileChannel channel;
    channel.open(folder / name);
    return channel;
}

} // namespace dat::test
