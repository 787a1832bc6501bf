/*
 * Maps progress through a cubic that passes 1 before ending there.
 */
#include "engine/EaseBackOut.h"

namespace engine {

EaseBackOut* EaseBackOut::create(ActionInterval* action) { return createAutoreleased<EaseBackOut>(action); }

float EaseBackOut::ease(float t) const {
    constexpr float overshoot = 1.70158f;
    const float u = t - 1;
    // At t = 0.5 this is already about 1.088.
    return u * u * ((overshoot + 1) * u + overshoot) + 1;
}

} // namespace engine
