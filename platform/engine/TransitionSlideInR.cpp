/*
 * Starts the incoming scene one screen width to the right; the slide itself is inherited.
 */
#include "engine/TransitionSlideInR.h"

namespace engine {

TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene) {
    return createTransition<TransitionSlideInR>(duration, scene);
}

Vec2 TransitionSlideInR::incomingOffset() const { return Vec2(screenSize().width, 0); }

} // namespace engine
