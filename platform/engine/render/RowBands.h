#pragma once
// Shares the rows of a large picture out among a few threads: work that
// waits mostly on memory (first touches of new pages, a turned picture read
// across its rows) takes a fraction of the time on several cores.
//
// The helper threads are started once, by the first call that shares work,
// and kept for the process: a new thread per call costs its start and, on a
// busy machine, the wait until it is first scheduled, which the frame that
// clears its first pictures would pay. A part no helper has taken by the
// time the calling thread is free is done by the calling thread, so a call
// never waits for a helper that has not started on it (nor deadlocks when
// called from a band of another call).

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
    // (end exclusive), on the calling thread and the helpers. Returns when
    // all are done; an exception thrown by a band is rethrown here once
    // every part has ended.
    static void run(int count, int workers, const std::function<void(int first, int end)>& band);
};

} // namespace engine
