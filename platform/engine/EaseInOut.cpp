/*
 * Joins two mirrored power curves that meet at 0.5.
 */
#include "engine/EaseInOut.h"

#include <cmath>

namespace engine {

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) { return createAutoreleased<EaseInOut>(action, rate); }

float EaseInOut::ease(float t) const {
    const float u = t * 2;
    if (u < 1) return 0.5f * std::pow(u, rate_);
    // With rate 2, t = 0.75 gives 1 - 0.5 * 0.25 = 0.875.
    return 1.0f - 0.5f * std::pow(2 - u, rate_);
}

} // namespace engine
