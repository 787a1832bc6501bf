#pragma once
// Counts the app's worker threads that run to an end of their own (the
// sheet loader, the workbook builder's preparation and exports).
//
// A worker's Task is made on the thread that starts it, before the worker
// runs, and moved into the worker, which lets it go only after it has posted
// its hand-back to the main thread. So when running() is 0, every such
// worker started so far has handed back or will at the next frame.
//
// The runner's "settle" step waits on this instead of a fixed real-time
// pause: a replay runs frames ahead of real time and must let what the
// workers hand back arrive before its next touch. Workers that need frames
// to go on (waiters on the view's ticks) are not counted.
//
// Thread-safe.

#include <chrono>

namespace btframework {

class BackgroundWork {
public:
    class Task {
    public:
        Task();
        ~Task();
        Task(Task&& other) noexcept;
        Task& operator=(Task&&) = delete;
        Task(const Task&) = delete;
        Task& operator=(const Task&) = delete;

    private:
        bool counted_ = true;
    };

    // Workers whose Task is alive.
    static int running();
    // Blocks until running() is 0 or the deadline has passed; true when 0.
    static bool waitIdle(std::chrono::steady_clock::time_point deadline);
};

} // namespace btframework
