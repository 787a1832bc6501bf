/*
 * Turns transition progress into an overlay opacity and a choice of which scene is visible,
 * switching scenes at half time.
 */
#include "engine/TransitionFade.h"

#include <algorithm>
#include <cmath>

namespace engine {

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::black());
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return createTransition<TransitionFade>(duration, scene, color);
}

bool TransitionFade::initWithDuration(float duration, Scene* scene) {
    return initWithDuration(duration, scene, Color3B::black());
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    color_ = color;
    return TransitionScene::initWithDuration(duration, scene);
}

void TransitionFade::applyProgress(float t) {
    const bool firstHalf = t < 0.5f;
    // Rises to 1 at t = 0.5, then falls: t = 0.25 gives 0.5 and alpha 128, t = 0.5 gives alpha
    // 255.
    const float cover = firstHalf ? t * 2 : (1 - t) * 2;
    overlayAlpha_ = static_cast<uint8_t>(std::clamp(std::round(cover * 255), 0.0f, 255.0f));
    // The outgoing scene can be null.
    if (getOutScene()) getOutScene()->setVisible(firstHalf);
    getInScene()->setVisible(!firstHalf);
}

} // namespace engine
