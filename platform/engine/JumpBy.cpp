/*
 * Sets the target's position on each update from the one saved at start, overwriting moves made by
 * others meanwhile.
 */
#include "engine/JumpBy.h"

#include <cmath>

#include "engine/Node.h"

namespace engine {

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return createAutoreleased<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    if (jumps <= 0) return false;
    delta_ = delta;
    height_ = height;
    jumps_ = jumps;
    return initWithDuration(duration);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // With 2 jumps, t = 0.25 gives frac 0.5 and a hop of the full height; t = 1 gives frac 0, so
    // it lands on the offset.
    const float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    const float hop = height_ * 4 * frac * (1 - frac);
    target_->setPosition(start_ + Vec2(delta_.x * t, delta_.y * t + hop));
}

} // namespace engine
