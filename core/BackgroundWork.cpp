/*
 * Keeps one process-wide count of live tasks under a mutex, and the last task to end wakes the
 * threads blocked in waitIdle.
 */
#include "core/BackgroundWork.h"

#include <condition_variable>
#include <mutex>

namespace btframework {

namespace {

// Built on first use, so a Task made during static initialisation still finds a constructed mutex.
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::condition_variable& changed() {
    static std::condition_variable c;
    return c;
}
int count = 0;

} // namespace

BackgroundWork::Task::Task() {
    std::lock_guard<std::mutex> g(lock());
    ++count;
}

// The source must still be counting: its share passes to the new task and the total stays the
// same, so no lock is taken.
BackgroundWork::Task::Task(Task&& other) noexcept { other.counted_ = false; }

BackgroundWork::Task::~Task() {
    if (!counted_) return;
    std::lock_guard<std::mutex> g(lock());
    if (--count == 0) changed().notify_all();
}

int BackgroundWork::running() {
    std::lock_guard<std::mutex> g(lock());
    return count;
}

bool BackgroundWork::waitIdle(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> g(lock());
    return changed().wait_until(g, deadline, [] { return count == 0; });
}

} // namespace btframework
