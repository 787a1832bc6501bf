/*
 * Moves opacity in a straight line from the value read at start to to_.
 */
#include "engine/FadeTo.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createAutoreleased<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    to_ = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // From 255 to 0 at t = 0.25 gives 191.25, set as 191. The clamp matters when t leaves 0..1:
    // converting 306 to uint8_t would be undefined.
    const float value = std::round(from_ + (static_cast<float>(to_) - from_) * t);
    target_->setOpacity(static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)));
}

} // namespace engine
