/*
 * Starts slowly for rates above 1: rate 2 maps 0.5 to 0.25.
 */
#include "engine/EaseIn.h"

#include <cmath>

namespace engine {

EaseIn* EaseIn::create(ActionInterval* action, float rate) { return createAutoreleased<EaseIn>(action, rate); }

float EaseIn::ease(float t) const { return std::pow(t, rate_); }

} // namespace engine
