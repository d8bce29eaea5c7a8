/*
 * Divides a range among threads and gathers their failures. All helpers are joined before anything
 * is rethrown, because they use this call's local variables by reference.
 */
#include "Stretches.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace dat {

int StretchThreads() {
    // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that 1.
    static const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    return threads;
}

void RunInStretches(int64_t count, int64_t minimumLength,
                    const std::function<void(int64_t first, int64_t end)>& work, int threads) {
    if (count <= 0)
        return;
    const int64_t stretches =
        std::clamp<int64_t>(count / std::max<int64_t>(minimumLength, 1), 1, std::max(threads, 1));
    // Sized before any thread starts, so each stretch writes its own slot without a lock.
    std::vector<std::exception_ptr> failures(static_cast<size_t>(stretches));
    auto run = [&](int64_t k) {
        try {
            // Bounds meet without gaps: 10 items in 3 stretches give [0,3), [3,6) and [6,10).
            work(count * k / stretches, count * (k + 1) / stretches);
        } catch (...) {
            failures[static_cast<size_t>(k)] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    std::vector<int64_t> leftOver;
    for (int64_t k = 1; k < stretches; ++k) {
        try {
            helpers.emplace_back(run, k);
        } catch (const std::system_error&) {
            leftOver.push_back(k);
        }
    }
    run(0);
    for (int64_t k : leftOver)
        run(k);
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace dat
