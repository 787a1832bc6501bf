/*
 * Creates an autoreleased pause, its duration passed on through init().
 */
#include "engine/DelayTime.h"

namespace engine {

DelayTime* DelayTime::create(float duration) { return createAutoreleased<DelayTime>(duration); }

} // namespace engine
