#pragma once

#include "FileChannel.h"

#include <array>

namespace dat {

// The numbered channels the editor works with: 1 the open archive, 2 a bitmap being
// read, 3 and 4 kept for scratch work.
class FileChannels {
public:
    static constexpr int ArchiveChannel = 1;
    static constexpr int BitmapChannel = 2;
    static constexpr int Count = 4;

    FileChannel& operator[](int channel);
    const FileChannel& operator[](int channel) const;
    void closeAll();
    int openCount() const;

private:
    std::array<FileChannel, Count> channels_;
};

} // namespace dat
