#pragma once
// Shares the rows of a large picture out among a few threads: work that
// waits mostly on memory (first touches of new pages, a turned picture read
// across its rows) takes a fraction of the time on several cores.

#include <functional>

namespace engine {

class RowBands {
public:
    // Most threads a call uses, the calling one included.
    static constexpr unsigned MAX_WORKERS = 4;

    // Threads worth using for `work` units of which `perWorker` keep one busy
    // (at least 1, at most MAX_WORKERS and the machine's cores, and `count`).
    static int workersFor(long long work, long long perWorker, int count);
    // Calls band(first, end) for `workers` consecutive parts of 0 .. count - 1
    // (end exclusive), each on its own thread, the first on the calling one;
    // a part that gets no thread is done on the calling one. Returns when
    // all are done.
    static void run(int count, int workers, const std::function<void(int first, int end)>& band);
};

} // namespace engine
