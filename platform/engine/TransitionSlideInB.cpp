/*
 * Starts the incoming scene one screen height below its final place; the slide itself is
 * inherited.
 */
#include "engine/TransitionSlideInB.h"

namespace engine {

TransitionSlideInB* TransitionSlideInB::create(float duration, Scene* scene) {
    return createTransition<TransitionSlideInB>(duration, scene);
}

Vec2 TransitionSlideInB::incomingOffset() const { return Vec2(0, -screenSize().height); }

} // namespace engine
