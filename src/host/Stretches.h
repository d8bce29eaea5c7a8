#pragma once

#include <cstdint>
#include <functional>

namespace dat {

// Threads for work that splits into independent stretches: the processor's, at most eight.
int StretchThreads();

// Splits [0, count) into up to `threads` stretches of at least minimumLength (fewer when
// count is small) and runs work(first, end) for each, the first on the calling thread and
// the others each on a thread of its own; returns when all are done. Where a thread
// cannot be started its stretch runs on the calling thread. An exception thrown by any
// stretch is thrown again here (the first stretch's that failed, in order).
void RunInStretches(int64_t count, int64_t minimumLength,
                    const std::function<void(int64_t first, int64_t end)>& work,
                    int threads = StretchThreads());

} // namespace dat
