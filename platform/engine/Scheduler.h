#pragma once
// Timers of the main loop, driven by the director with the frame's time.
//
// - Per-frame updates (scheduleUpdate): one per target, run in priority order
//   (lower first) before the keyed callbacks; dt = the frame's time.
// - Keyed callbacks (target + key, a target may have many): interval 0 runs
//   once per frame with the frame's time; an interval > 0 runs once for every
//   whole interval that has passed, several times in one frame if need be, each
//   time with dt = the interval, and carries the rest over to the next frame
//   (a 0.35 s frame runs a 0.1 s callback three times and keeps 0.05 s).
//   A delay postpones the first run; `repeat` counts the runs after the first
//   (REPEAT_FOREVER for ever), so scheduleOnce is repeat 0.
//   Scheduling a key again replaces the old callback (its time starts anew).
// - Callbacks scheduled during a frame's update first run at the next frame;
//   callbacks unscheduled during the update (even the running one) never run again.
// - Paused targets keep their timers without advancing them.
// - runOnMainThread: a thread-safe queue of functions run at the start of the
//   next frame, in the order they were posted.

#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Keyed callback; see the rules above. A null target or empty key is ignored.
    void schedule(const Callback& callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(const Callback& callback, void* target, float interval, bool paused, const std::string& key) {
        schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
    }
    void scheduleOnce(const Callback& callback, void* target, float delay, bool paused, const std::string& key) {
        schedule(callback, target, 0.0f, 0, delay, paused, key);
    }
    // The target's per-frame update (replaces an earlier one of the same target).
    void scheduleUpdate(const Callback& update, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const void* target) const;
    bool isUpdateScheduled(const void* target) const;

    // `paused` given when scheduling only matters for a target without timers;
    // afterwards these decide.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // Thread-safe; `fn` runs on the main thread at the start of the next frame.
    void runOnMainThread(std::function<void()> fn);
    // Runs what was posted before this call (called by the director).
    void runMainThreadQueue();
    // Drops queued functions without running them.
    void clearMainThreadQueue();

    // Advances every timer by dt (called by the director each frame).
    void update(float dt);

    // Drops every timer, the paused states and the queue.
    void reset();

private:
    struct Timer;
    struct TargetState {
        bool paused = false;
        int timers = 0;
    };
    using TimerPtr = std::shared_ptr<Timer>;

    void addTimer(const TimerPtr& timer, bool paused);
    void killTimer(Timer& timer);
    void purgeDead();
    bool targetPaused(const void* target) const;
    void runTimer(Timer& timer, float dt);

    std::vector<TimerPtr> updates_; // kept sorted by priority, then order of scheduling
    std::vector<TimerPtr> timers_;  // keyed callbacks, in order of scheduling
    std::unordered_map<const void*, TargetState> targets_;
    bool updating_ = false;
    bool hasDead_ = false;
    unsigned long generation_ = 0; // increases with every update pass

    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

} // namespace engine
