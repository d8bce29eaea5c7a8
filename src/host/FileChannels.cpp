/*
 * Keeps a fixed set of file channels reached by numbers from 1 to Count; any other number throws
 * DatError before the array is touched.
 */
#include "FileChannels.h"

#include "DatError.h"

namespace dat {

FileChannel& FileChannels::operator[](int channel) {
    if (channel < 1 || channel > Count)
        throw DatError("there is no file channel " + std::to_string(channel));
    return channels_[static_cast<size_t>(channel - 1)];
}

const FileChannel& FileChannels::operator[](int channel) const {
    // The other operator changes nothing itself, so its range check can serve both.
    return const_cast<FileChannels&>(*this)[channel];
}

void FileChannels::closeAll() {
    for (auto& channel : channels_)
        channel.close();
}

int FileChannels::openCount() const {
    int open = 0;
    for (const auto& channel : channels_)
        open += channel.isOpen() ? 1 : 0;
    return open;
}

} // namespace dat
