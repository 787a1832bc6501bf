#pragma once
// The incoming scene slides in from the top edge, pushing the outgoing scene out at the bottom.

#include "engine/TransitionSlideInL.h"

namespace engine {

class TransitionSlideInT : public TransitionSlideInL {
public:
    static TransitionSlideInT* create(float duration, Scene* scene);
    TransitionSlideInT() = default;

protected:
    Vec2 incomingOffset() const override;
};

} // namespace engine
