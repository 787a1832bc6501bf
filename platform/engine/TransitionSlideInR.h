#pragma once
// The incoming scene slides in from the right edge, pushing the outgoing scene out to the left.

#include "engine/TransitionSlideInL.h"

namespace engine {

class TransitionSlideInR : public TransitionSlideInL {
public:
    static TransitionSlideInR* create(float duration, Scene* scene);
    TransitionSlideInR() = default;

protected:
    Vec2 incomingOffset() const override;
};

} // namespace engine
