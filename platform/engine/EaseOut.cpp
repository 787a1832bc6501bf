/*
 * Inverts EaseIn's curve for the same rate: rate 2 maps 0.25 to 0.5.
 */
#include "engine/EaseOut.h"

#include <cmath>

namespace engine {

EaseOut* EaseOut::create(ActionInterval* action, float rate) { return createAutoreleased<EaseOut>(action, rate); }

float EaseOut::ease(float t) const { return std::pow(t, 1.0f / rate_); }

} // namespace engine
