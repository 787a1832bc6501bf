/*
 * Plays one inner action over and over by forwarding start, stop and step to it. After each step a
 * finished inner action is stopped and started again on the same target, with its surplus time
 * stepped into the new round.
 */
#include "engine/RepeatForever.h"

#include "engine/ActionInterval.h"

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* action) { return createAutoreleased<RepeatForever>(action); }

RepeatForever::~RepeatForever() { safeRelease(inner_); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    assignRetained(inner_, action);
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (target_) inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    inner_->step(dt);
    // Bounded so that a very long frame cannot spin for ever.
    for (int rounds = 0; target_ && inner_->isDone() && rounds < 10000; ++rounds) {
        // Taken before the restart so that it belongs to the finished round: a duration of 1 with
        // 1.25 elapsed carries 0.25 over.
        const float over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        // Without this exit an inner action of zero length would use up the whole round limit in
        // each step; it gets one restart per step instead.
        if (inner_->getDuration() <= 0 || over <= 0) break;
        inner_->step(over);
    }
}

} // namespace engine
