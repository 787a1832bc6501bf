#pragma once
// The incoming scene slides in from the left edge, pushing the outgoing
// scene out to the right. TransitionSlideInR/T/B derive from it and only
// change the direction.

#include "engine/TransitionScene.h"

namespace engine {

class TransitionSlideInL : public TransitionScene {
public:
    static TransitionSlideInL* create(float duration, Scene* scene);
    TransitionSlideInL() = default;

protected:
    // Where the incoming scene starts, relative to its final place.
    virtual Vec2 incomingOffset() const;
    void applyProgress(float t) override;
};

} // namespace engine
