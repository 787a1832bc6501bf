/*
 * Moves both scenes by one offset that shrinks linearly to zero, which keeps them edge to edge.
 */
#include "engine/TransitionSlideInL.h"

namespace engine {

TransitionSlideInL* TransitionSlideInL::create(float duration, Scene* scene) {
    return createTransition<TransitionSlideInL>(duration, scene);
}

Vec2 TransitionSlideInL::incomingOffset() const { return Vec2(-screenSize().width, 0); }

void TransitionSlideInL::applyProgress(float t) {
    const Vec2 offset = incomingOffset() * (1 - t);
    getInScene()->setPosition(inScenePosition() + offset);
    // At t = 0 the two offsets cancel, so the outgoing scene starts in place.
    if (getOutScene()) getOutScene()->setPosition(outScenePosition() + offset - incomingOffset());
}

} // namespace engine
