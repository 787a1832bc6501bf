/*
 * Starts the incoming scene one screen height above its final place; the slide itself is
 * inherited.
 */
#include "engine/TransitionSlideInT.h"

namespace engine {

TransitionSlideInT* TransitionSlideInT::create(float duration, Scene* scene) {
    return createTransition<TransitionSlideInT>(duration, scene);
}

Vec2 TransitionSlideInT::incomingOffset() const { return Vec2(0, screenSize().height); }

} // namespace engine
