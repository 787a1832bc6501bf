#pragma once
// Like TransitionZoomFlipAngular, flipping about the vertical axis without turning.

#include "engine/TransitionZoomFlipAngular.h"

namespace engine {

class TransitionZoomFlipX : public TransitionZoomFlipAngular {
public:
    static TransitionZoomFlipX* create(float duration, Scene* scene);
    static TransitionZoomFlipX* create(float duration, Scene* scene, Orientation orientation);
    TransitionZoomFlipX() = default;

protected:
    float turnDegrees() const override { return 0.0f; }
};

} // namespace engine
