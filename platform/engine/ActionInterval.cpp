/*
 * Accumulates frame time and hands it to update() as clamped progress.
 */
#include "engine/ActionInterval.h"

#include <algorithm>

namespace engine {

bool ActionInterval::initWithDuration(float duration) {
    duration_ = std::max(0.0f, duration);
    elapsed_ = 0;
    return true;
}

// Without started_, a zero-length action would count as done before its first step.
bool ActionInterval::isDone() const { return started_ && elapsed_ >= duration_; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    started_ = false;
}

void ActionInterval::step(float dt) {
    started_ = true;
    elapsed_ += std::max(0.0f, dt);
    // With 0.3 s elapsed of 0.2 s, t is 1.5 and the clamp below makes it 1.
    float t = duration_ > 0 ? elapsed_ / duration_ : 1.0f;
    update(std::clamp(t, 0.0f, 1.0f));
}

} // namespace engine
