#pragma once
// The outgoing scene shrinks to half size while flipping away about a
// diagonal, then the incoming scene flips in and grows back to full size.
// The orientation decides which way it turns (default RIGHT_OVER).
// Drawn in 2-D: the flip narrows the scene to nothing along x while it turns
// by up to 45 degrees.

#include "engine/TransitionScene.h"

namespace engine {

class TransitionZoomFlipAngular : public TransitionScene {
public:
    static TransitionZoomFlipAngular* create(float duration, Scene* scene);
    static TransitionZoomFlipAngular* create(float duration, Scene* scene, Orientation orientation);
    TransitionZoomFlipAngular() = default;
    bool initWithDuration(float duration, Scene* scene, Orientation orientation);
    using TransitionScene::initWithDuration;

    Orientation getOrientation() const { return orientation_; }

protected:
    void applyProgress(float t) override;
    // Largest turn in degrees (0 for a flip without turning).
    virtual float turnDegrees() const { return 45.0f; }

private:
    Orientation orientation_ = Orientation::RIGHT_OVER;
};

} // namespace engine
