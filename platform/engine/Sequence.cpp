/*
 * Plays child actions in turn by mapping the group's progress onto a cursor, next_. Starting
 * resets the cursor, and update starts, finishes and stops children as time passes them. The
 * cursor does not move back, so a replay needs startWithTarget again.
 */
#include "engine/Sequence.h"

namespace engine {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!takeActions(actions)) return false;
    float total = 0;
    for (FiniteTimeAction* a : actions_) {
        total += a->getDuration();
        ends_.push_back(total);
    }
    return initWithDuration(total);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    next_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    if (next_ < actions_.size() && currentStarted_) actions_[next_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// Children of 1 s and 3 s end at 1 and 4. At t = 0.5, now is 2: the first is finished with
// update(1), then the second gets (2 - 1) / 3.
void Sequence::update(float t) {
    const float now = t * duration_;
    while (next_ < actions_.size() && target_) {
        FiniteTimeAction* a = actions_[next_];
        const float start = ends_[next_] - a->getDuration();
        if (now < start && t < 1) return;
        if (!currentStarted_) {
            currentStarted_ = true;
            a->startWithTarget(target_);
        }
        if (now >= ends_[next_] || t >= 1) {
            a->update(1);
            // The last update may have stopped this sequence (a call that stops actions).
            if (!currentStarted_) return;
            a->stop();
            currentStarted_ = false;
            ++next_;
            continue;
        }
        const float d = a->getDuration();
        a->update(d > 0 ? (now - start) / d : 1);
        return;
    }
}

} // namespace engine
