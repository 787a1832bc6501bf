/*
 * Turns a node by a fixed amount, measured from the rotation it has when the action starts.
 */
#include "engine/RotateBy.h"

#include "engine/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    return createAutoreleased<RotateBy>(duration, deltaAngle);
}

bool RotateBy::init(float duration, float deltaAngle) {
    delta_ = deltaAngle;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->getRotation();
}

void RotateBy::update(float t) {
    // Worked out from the start angle each time, so rounding does not build up: 30 turned by 90 is
    // at 75 when t is 0.5.
    if (target_) target_->setRotation(start_ + delta_ * t);
}

} // namespace engine
