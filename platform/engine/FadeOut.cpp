/*
 * Creates the fade from a duration alone; init supplies the 0.
 */
#include "engine/FadeOut.h"

namespace engine {

FadeOut* FadeOut::create(float duration) { return createAutoreleased<FadeOut>(duration); }

} // namespace engine
