/*
 * A deque under one mutex passes inputs from the pushing threads to the app's loop in order. Both
 * push() forms notify pushed_ after unlocking, which ends a wait in waitUntil(); take() then
 * removes inputs from the front.
 */
#include "view/InputQueue.h"

namespace view {

bool InputQueue::push(ViewInput input) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.size() >= MOST) return false;
        queue_.push_back(std::move(input));
    }
    pushed_.notify_all();
    return true;
}

bool InputQueue::push(std::vector<ViewInput> inputs) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The subtraction cannot wrap, since neither push() lets the queue exceed MOST. With 4090
        // queued, 6 inputs fit and 7 are refused whole.
        if (inputs.size() > MOST - queue_.size()) return false;
        for (ViewInput& input : inputs) queue_.push_back(std::move(input));
    }
    pushed_.notify_all();
    return true;
}

std::vector<ViewInput> InputQueue::take(std::size_t most, bool (*endsFrame)(const ViewInput&)) {
    std::vector<ViewInput> taken;
    std::lock_guard<std::mutex> lock(mutex_);
    while (!queue_.empty() && taken.size() < most) {
        taken.push_back(std::move(queue_.front()));
        queue_.pop_front();
        // Runs with the lock held, so endsFrame must not call this queue.
        if (endsFrame && endsFrame(taken.back())) break;
    }
    return taken;
}

bool InputQueue::waitUntil(std::chrono::steady_clock::time_point until) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return pushed_.wait_until(lock, until, [&] { return !queue_.empty(); });
}

std::size_t InputQueue::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

} // namespace view
