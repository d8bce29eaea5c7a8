#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace dat {

// Flushes a file's data to disk on a thread of its own while the file is still being
// written: each time another `step` bytes have been written, the thread makes them
// durable. A flush costs in proportion to the data it makes durable, so the flush that
// ends the writing has little left to do. The thread is started at the first step.
class BackgroundFlush {
public:
    BackgroundFlush(int fd, int64_t step) : fd_(fd), step_(step) {}
    ~BackgroundFlush() { finish(); }
    BackgroundFlush(const BackgroundFlush&) = delete;
    BackgroundFlush& operator=(const BackgroundFlush&) = delete;

    // Notes that bytes more have been written.
    void wrote(int64_t bytes);
    // Stops the thread once every full step noted has been flushed; returns 0, or the
    // errno value of a flush that failed (which a later flush of the same file might
    // not report again).
    int finish();

private:
    void run();

    int fd_;
    int64_t step_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool started_ = false;
    bool stopping_ = false;
    int64_t unflushed_ = 0;
    int error_ = 0;
};

} // namespace dat
