/*
 * Passes file pieces from a producer to one writing thread through a fixed set of recycled
 * buffers. One mutex guards the free list, the queue, the stop flag and the failure, and one
 * condition variable wakes both sides, hence notify_all throughout. Stopping lets the queue run
 * empty before the thread ends.
 */
#include "WriteBehind.h"

#include <system_error>
#include <utility>

namespace dat {

WriteBehind::WriteBehind(Write write, int buffers) : write_(std::move(write)) {
    free_.resize(static_cast<size_t>(buffers > 0 ? buffers : 1));
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // put() writes at once.
    }
}

WriteBehind::~WriteBehind() {
    stop();
}

void WriteBehind::put(int64_t offset, std::span<const uint8_t> bytes) {
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Without a thread the write happens here, and its exception leaves put() directly.
    if (!thread_.joinable()) {
        if (!failure_)
            write_(offset, view);
        return;
    }
    std::unique_lock lock(mutex_);
    // A failure also ends the wait, and the piece is then dropped.
    changed_.wait(lock, [this] { return !free_.empty() || failure_; });
    if (failure_)
        return;
    std::string buffer = std::move(free_.back());
    free_.pop_back();
    buffer.assign(view);
    queued_.push_back({offset, std::move(buffer)});
    changed_.notify_all();
}

void WriteBehind::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        if (queued_.empty())
            return; // stopping, with everything written
        Piece piece = std::move(queued_.front());
        queued_.erase(queued_.begin());
        const bool failedBefore = failure_ != nullptr;
        // Writing happens unlocked, so put() can queue the next piece meanwhile.
        lock.unlock();
        std::exception_ptr failure;
        if (!failedBefore) {
            try {
                write_(piece.offset, piece.bytes);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        lock.lock();
        if (failure && !failure_)
            failure_ = failure;
        // The buffer goes back even when its piece was dropped; otherwise the free list would run
        // dry.
        free_.push_back(std::move(piece.bytes));
        changed_.notify_all();
    }
}

void WriteBehind::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void WriteBehind::finish() {
    stop();
    // The exchange clears the failure, so a second finish() does not throw it again.
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

} // namespace dat
