#pragma once
// The incoming scene slides in from the bottom edge, pushing the outgoing scene out at the top.

#include "engine/TransitionSlideInL.h"

namespace engine {

class TransitionSlideInB : public TransitionSlideInL {
public:
    static TransitionSlideInB* create(float duration, Scene* scene);
    TransitionSlideInB() = default;

protected:
    Vec2 incomingOffset() const override;
};

} // namespace engine
