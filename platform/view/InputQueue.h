#pragma once
// What the browser view's server threads hand to the app's loop: inputs are
// pushed from any thread and taken in order on the app's thread at the start
// of a frame, a bounded share per frame, so a flood of input is played over
// many frames and never holds one up. The queue holds at most MOST inputs;
// beyond that pushes are refused, so a flood from the page cannot grow it.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "view/ViewInput.h"

namespace view {

class InputQueue {
public:
    static constexpr std::size_t MOST = 4096;

    // False (nothing queued) when the queue is full.
    bool push(ViewInput input);
    // Several at once, all or none.
    bool push(std::vector<ViewInput> inputs);
    // The oldest inputs, at most `most`, and none after the first one for
    // which endsFrame is true (that one is taken).
    std::vector<ViewInput> take(std::size_t most = MOST, bool (*endsFrame)(const ViewInput&) = nullptr);
    std::size_t size() const;
    // Waits until an input is queued or `until`; whether one is queued.
    bool waitUntil(std::chrono::steady_clock::time_point until) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable pushed_;
    std::deque<ViewInput> queue_;
};

} // namespace view
