#include "BackgroundFlush.h"

#include "SystemFile.h"

#include <system_error>

namespace dat {

void BackgroundFlush::wrote(int64_t bytes) {
    std::unique_lock lock(mutex_);
    unflushed_ += bytes;
    if (unflushed_ < step_)
        return;
    if (!started_) {
        started_ = true;
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            return; // without the thread the final flush does it all
        }
    }
    wake_.notify_one();
}

void BackgroundFlush::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || unflushed_ >= step_; });
        if (unflushed_ < step_)
            return; // stopping, and less than a step is left for the final flush
        unflushed_ = 0;
        lock.unlock();
        const int error = FlushFileData(fd_);
        lock.lock();
        if (error != 0 && error_ == 0)
            error_ = error;
    }
}

int BackgroundFlush::finish() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    return error_;
}

} // namespace dat
