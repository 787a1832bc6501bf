/*
 * Plays the flip in two halves: the outgoing scene narrows to nothing, then the incoming one
 * widens from nothing, with the other scene hidden meanwhile.
 */
#include "engine/TransitionZoomFlipAngular.h"

#include <cmath>

namespace engine {

TransitionZoomFlipAngular* TransitionZoomFlipAngular::create(float duration, Scene* scene) {
    return create(duration, scene, Orientation::RIGHT_OVER);
}

TransitionZoomFlipAngular* TransitionZoomFlipAngular::create(float duration, Scene* scene, Orientation orientation) {
    return createTransition<TransitionZoomFlipAngular>(duration, scene, orientation);
}

bool TransitionZoomFlipAngular::initWithDuration(float duration, Scene* scene, Orientation orientation) {
    orientation_ = orientation;
    return TransitionScene::initWithDuration(duration, scene);
}

void TransitionZoomFlipAngular::applyProgress(float t) {
    const float sign = orientation_ == Orientation::RIGHT_OVER ? 1.0f : -1.0f;
    const bool firstHalf = t < 0.5f;
    // u: 0 with the scene facing the viewer at full size, 1 edge-on at half size.
    const float u = firstHalf ? t * 2 : (1 - t) * 2;
    // At t = 0.25, u is 0.5: zoom is 0.75 and flip about 0.71, so the x scale is about 0.53 and
    // the turn half of turnDegrees().
    const float zoom = 1 - 0.5f * u;
    const float flip = std::cos(u * 3.14159265f / 2);
    Scene* shown = firstHalf ? getOutScene() : getInScene();
    Scene* hidden = firstHalf ? getInScene() : getOutScene();
    if (hidden) hidden->setVisible(false);
    if (shown) {
        shown->setVisible(true);
        shown->setScale(zoom * flip, zoom);
        // The sign swaps at the midpoint, so the angle jumps there; the x scale is then about
        // zero, which hides the jump.
        shown->setRotation((firstHalf ? sign : -sign) * turnDegrees() * u);
    }
}

} // namespace engine
