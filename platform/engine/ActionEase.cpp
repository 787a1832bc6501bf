/*
 * Forwards start, stop and reshaped progress to a retained inner action, which gets update() calls
 * from here but no step().
 */
#include "engine/ActionEase.h"

namespace engine {

ActionEase::~ActionEase() { safeRelease(inner_); }

bool ActionEase::init(ActionInterval* action) {
    if (!action) return false;
    assignRetained(inner_, action);
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // stop() clears the target, so a second call does not reach the inner action again.
    if (target_) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (target_) inner_->update(ease(t));
}

} // namespace engine
