#pragma once

#include "host/FileChannel.h"

#include <string>

namespace dat {

// How many names the file open on channel has besides its path (its other hard links):
// the names that keep the old bytes when a rewrite gives the path a new file. Once the
// path leads to another file, every name the old one has left counts. 0 when the system
// cannot tell.
int OtherNamesOf(const FileChannel& channel);

// What is said after a rewrite left otherNames names on the old file: "ART.DAT was
// written as a new file; its 2 other names (hard links) keep the old bytes".
std::string OtherNamesNotice(const std::string& fileName, int otherNames);

} // namespace dat
