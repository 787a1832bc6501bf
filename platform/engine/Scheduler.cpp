/*
 * Runs timed callbacks from two lists: per-frame updates sorted by priority, and keyed interval
 * timers. A map holds each target's pause flag and its count of live timers. Unscheduling only
 * marks a timer dead, and purgeDead removes it from its list once no update pass is running. An
 * update pass walks copies of the lists, so callbacks may schedule and unschedule freely. The
 * queue of main-thread functions is separate and is the only part under a lock; the timers must
 * stay on one thread.
 */
#include "engine/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Tolerance for float time sums: 0.05 + 0.05 s must count as a whole 0.1 s.
constexpr double TIME_EPSILON = 1e-5;
} // namespace

// One scheduled callback, held by shared pointer so that a running pass can keep it alive after it
// leaves its list.
struct Scheduler::Timer {
    void* target = nullptr;
    std::string key;
    Callback callback;
    float interval = 0;
    unsigned repeat = REPEAT_FOREVER;
    float delay = 0;
    double elapsed = 0;
    unsigned timesRun = 0;
    bool delayDone = false;
    bool dead = false;
    bool isUpdate = false;
    int priority = 0;
    unsigned long born = 0; // update pass during which it was added
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::addTimer(const TimerPtr& timer, bool paused) {
    // update skips timers born in the current pass, so one added by a callback first runs in the
    // next pass.
    timer->born = generation_;
    auto [it, inserted] = targets_.try_emplace(timer->target);
    // A target already known keeps its pause state, and the paused argument is then ignored.
    if (inserted) it->second.paused = paused;
    ++it->second.timers;
}

void Scheduler::killTimer(Timer& timer) {
    if (timer.dead) return;
    timer.dead = true;
    hasDead_ = true;
    auto it = targets_.find(timer.target);
    // A paused target keeps its entry even without timers, so that timers added later start paused
    // as well.
    if (it != targets_.end() && --it->second.timers <= 0 && !it->second.paused) targets_.erase(it);
}

void Scheduler::purgeDead() {
    // During a pass the dead timers stay put; the outermost update calls this again at its end.
    if (!hasDead_ || updating_) return;
    hasDead_ = false;
    // Destroying a callback may release objects that come back here: take the
    // dead timers out first and let them go at the end.
    std::vector<TimerPtr> dead;
    for (auto* list : {&updates_, &timers_}) {
        auto keep = std::stable_partition(list->begin(), list->end(), [](const TimerPtr& t) { return !t->dead; });
        dead.insert(dead.end(), std::make_move_iterator(keep), std::make_move_iterator(list->end()));
        list->erase(keep, list->end());
    }
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (!target || key.empty() || !callback) return;
    // Scheduling the same key again replaces the old timer, which starts its elapsed time and run
    // count afresh.
    for (auto& t : timers_) {
        if (!t->dead && t->target == target && t->key == key) killTimer(*t);
    }
    auto timer = std::make_shared<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = callback;
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    addTimer(timer, paused);
    timers_.push_back(timer);
}

void Scheduler::scheduleUpdate(const Callback& update, void* target, int priority, bool paused) {
    if (!target || !update) return;
    unscheduleUpdate(target);
    auto timer = std::make_shared<Timer>();
    timer->target = target;
    timer->callback = update;
    timer->isUpdate = true;
    timer->priority = priority;
    addTimer(timer, paused);
    // Lower priorities run first, and equal ones in the order they were added, since upper_bound
    // places the new timer after its equals.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                [](int p, const TimerPtr& t) { return p < t->priority; });
    updates_.insert(pos, timer);
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& t : updates_) {
        if (!t->dead && t->target == target) killTimer(*t);
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (!targets_.count(target)) return;
    for (auto& t : timers_) {
        if (!t->dead && t->target == target && t->key == key) killTimer(*t);
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    if (it->second.timers > 0) {
        for (auto* list : {&updates_, &timers_}) {
            for (auto& t : *list) {
                if (!t->dead && t->target == target) killTimer(*t);
            }
        }
    }
    // Erased by key because killTimer may already have removed the entry, leaving the iterator
    // invalid. This also drops the target's pause.
    targets_.erase(target);
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&updates_, &timers_}) {
        for (auto& t : *list) t->dead = true;
    }
    hasDead_ = true;
    targets_.clear();
    purgeDead();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    for (const auto& t : timers_) {
        if (!t->dead && t->target == target && t->key == key) return true;
    }
    return false;
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    for (const auto& t : updates_) {
        if (!t->dead && t->target == target) return true;
    }
    return false;
}

void Scheduler::pauseTarget(void* target) {
    // Creates an entry when the target has none, so a pause can come before its first timer.
    if (target) targets_[target].paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    it->second.paused = false;
    // An entry without timers existed only to remember the pause.
    if (it->second.timers <= 0) targets_.erase(it);
}

bool Scheduler::isTargetPaused(const void* target) const { return targetPaused(target); }

bool Scheduler::targetPaused(const void* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second.paused;
}

void Scheduler::runOnMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

void Scheduler::runMainThreadQueue() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // The functions run after the lock is released, so they may call runOnMainThread
        // themselves; what they add waits for the next call.
        batch.swap(queue_);
    }
    for (auto& fn : batch) fn();
}

void Scheduler::clearMainThreadQueue() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.clear();
}

void Scheduler::runTimer(Timer& t, float dt) {
    // Runs the callback once; false when the timer must not run again.
    auto fire = [this, &t](float callDt) {
        ++t.timesRun;
        // repeat counts the runs after the first: with 2, the third run is the last. The timer is
        // killed before its callback, which can therefore schedule the same key again without the
        // new timer being affected.
        if (t.repeat != REPEAT_FOREVER && t.timesRun > t.repeat) killTimer(t);
        // `t` stays alive through the caller's shared pointer, even if the
        // callback unschedules or replaces it.
        t.callback(callDt);
        return !t.dead;
    };

    if (t.isUpdate) {
        t.callback(dt);
        return;
    }
    t.elapsed += dt;
    if (!t.delayDone) {
        t.delayDone = true;
        if (t.delay > 0) {
            // Still waiting: delayDone is cleared again so that the next pass comes back to this
            // check.
            if (t.elapsed + TIME_EPSILON < t.delay) {
                t.delayDone = false;
                return;
            }
            // The first run comes when the delay ends and gets the whole time waited. With delay
            // 0.5, interval 0.2 and 0.75 elapsed, it gets 0.75; the 0.25 left then gives one run
            // of 0.2 in the loop below.
            const float waited = static_cast<float>(t.elapsed);
            t.elapsed = std::max(0.0, t.elapsed - t.delay);
            if (!fire(waited) || t.interval <= 0) return;
        }
    }
    // Interval 0 means one run per pass with the frame's own time.
    if (t.interval <= 0) {
        t.elapsed = 0;
        fire(dt);
        return;
    }
    // A long frame is caught up with several runs of one interval each, stopping as soon as a
    // callback kills the timer. The tolerance can leave elapsed slightly below zero, which the
    // next pass makes up.
    while (t.elapsed + TIME_EPSILON >= t.interval) {
        t.elapsed -= t.interval;
        if (!fire(t.interval)) return;
    }
}

void Scheduler::update(float dt) {
    if (dt < 0) dt = 0;
    ++generation_;
    // A callback may call update again; only the outermost call clears the flag and purges.
    const bool outer = !updating_;
    updating_ = true;
    for (auto* list : {&updates_, &timers_}) {
        const std::vector<TimerPtr> batch = *list;
        for (const TimerPtr& t : batch) {
            // Checked just before each run, so killing or pausing a target in one callback already
            // holds for the timers after it.
            if (t->dead || t->born >= generation_ || targetPaused(t->target)) continue;
            runTimer(*t, dt);
        }
    }
    if (outer) {
        updating_ = false;
        purgeDead();
    }
}

void Scheduler::reset() {
    unscheduleAll();
    clearMainThreadQueue();
}

} // namespace engine
