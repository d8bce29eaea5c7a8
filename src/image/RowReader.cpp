#include "RowReader.h"

#include "host/FileChannel.h"

#include <algorithm>
#include <cstring>

namespace dat {

namespace {

// Large enough that a big image is read in few calls, small enough to come from the
// heap rather than fresh pages (blocks are cut to the bytes that remain).
constexpr int64_t BlockSize = int64_t{64} << 10;
constexpr int64_t ZeroBlockSize = 4096;

} // namespace

BufferedBytes::BufferedBytes(const FileChannel& file, int64_t position)
    : file_(&file), position_(position), sourceLength_(file.length()) {}

BufferedBytes::BufferedBytes(std::span<const uint8_t> bytes, int64_t position)
    : memory_(bytes), position_(position), sourceLength_(static_cast<int64_t>(bytes.size())) {}

void BufferedBytes::refill() {
    const int64_t remaining = sourceLength_ - position_ + 1;
    if (position_ < 1 || remaining <= 0) {
        // Before the first byte or past the end: zeros.
        if (static_cast<int64_t>(block_.size()) < ZeroBlockSize)
            block_.resize(static_cast<size_t>(ZeroBlockSize));
        int64_t count = ZeroBlockSize;
        if (position_ < 1)
            count = std::min<int64_t>(count, 1 - position_);
        std::memset(block_.data(), 0, static_cast<size_t>(count));
        at_ = block_.data();
        end_ = at_ + count;
        return;
    }
    if (!file_) {
        at_ = memory_.data() + (position_ - 1);
        end_ = memory_.data() + memory_.size();
        return;
    }
    const int64_t count = std::min(remaining, BlockSize);
    if (static_cast<int64_t>(block_.size()) < count)
        block_.resize(static_cast<size_t>(count));
    file_->readInto(position_, {block_.data(), static_cast<size_t>(count)});
    at_ = block_.data();
    end_ = at_ + count;
}

void BufferedBytes::skip(int64_t count) {
    const int64_t buffered = end_ - at_;
    if (count < buffered) {
        at_ += count;
    } else {
        at_ = end_ = nullptr;
    }
    position_ += count;
}

RowReader::RowReader(const FileChannel& file, int64_t firstRowPosition, int width)
    : bytes_(file, firstRowPosition), width_(width) {}

RowReader::RowReader(std::span<const uint8_t> bytes, int64_t firstRowPosition, int width)
    : bytes_(bytes, firstRowPosition), width_(width) {}

} // namespace dat
