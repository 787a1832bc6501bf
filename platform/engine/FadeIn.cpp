/*
 * Creates the fade from a duration alone; init supplies the 255.
 */
#include "engine/FadeIn.h"

namespace engine {

FadeIn* FadeIn::create(float duration) { return createAutoreleased<FadeIn>(duration); }

} // namespace engine
