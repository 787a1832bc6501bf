/*
 * Runs child actions side by side from one clock, turning the group's progress into each child's
 * own. finished_ keeps ended children from being updated or stopped twice. A child's update may
 * stop the group, so update checks running_ before and after each child.
 */
#include "engine/Spawn.h"

#include <algorithm>

namespace engine {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return createAutoreleased<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!takeActions(actions)) return false;
    float longest = 0;
    for (FiniteTimeAction* a : actions_) {
        longest = std::max(longest, a->getDuration());
    }
    return initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    running_ = true;
    for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    if (running_) {
        running_ = false;
        for (std::size_t i = 0; i < actions_.size(); ++i)
            if (!finished_[i]) actions_[i]->stop();
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const float now = t * duration_;
    for (std::size_t i = 0; i < actions_.size() && running_; ++i) {
        if (finished_[i]) continue;
        const float d = actions_[i]->getDuration();
        // With durations 1 and 4, t = 0.5 gives now = 2: the first child gets 1 and ends, the
        // second gets 0.5.
        const float local = (d > 0 && t < 1) ? std::min(1.0f, now / d) : 1.0f;
        actions_[i]->update(local);
        if (local >= 1 && running_) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
}

} // namespace engine
