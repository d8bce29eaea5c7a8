#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace dat {

// Writes the pieces of a file on a thread of its own, so that whoever makes the bytes
// (a decoder) goes on with the next piece while the kernel copies the last one in. Pieces
// are copied into a few buffers that are used over and over, so memory stays at about
// `buffers` pieces whatever the file's size. The first exception a write throws is
// thrown again by finish(); pieces put after it are dropped. Without a thread (one
// cannot be started) every piece is written at once.
class WriteBehind {
public:
    using Write = std::function<void(int64_t offset, std::string_view bytes)>;

    explicit WriteBehind(Write write, int buffers = 3);
    // Waits for the pieces already put and drops a failure: call finish() to hear of it.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Hands bytes over to be written at offset; waits while every buffer is in use.
    void put(int64_t offset, std::span<const uint8_t> bytes);
    // Waits until every piece is written; throws what a write threw.
    void finish();

private:
    struct Piece {
        int64_t offset = 0;
        std::string bytes;
    };
    void run();
    void stop();

    Write write_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> free_; // buffers for the next pieces
    std::vector<Piece> queued_;     // in the order put
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace dat
