#pragma once
// Fades the outgoing scene to a colour (black unless given) in the first half
// and the incoming scene in from it in the second. Only one scene is shown at
// a time; the renderer fills the screen with getOverlayColor() after drawing
// the scenes of a fade.

#include "engine/TransitionScene.h"
#include "engine/Types.h"

namespace engine {

class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    TransitionFade() = default;
    bool initWithDuration(float duration, Scene* scene) override;
    bool initWithDuration(float duration, Scene* scene, const Color3B& color);

    const Color3B& getColor() const { return color_; }
    // The colour with the current cover (alpha 0 at the ends, 255 halfway).
    Color4B getOverlayColor() const { return Color4B(color_, overlayAlpha_); }

protected:
    void applyProgress(float t) override;

private:
    Color3B color_ = Color3B::black();
    uint8_t overlayAlpha_ = 0;
};

} // namespace engine
