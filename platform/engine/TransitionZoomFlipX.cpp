/*
 * Creates the zoom flip without a turn; the animation is inherited, and the shorter create picks
 * RIGHT_OVER.
 */
#include "engine/TransitionZoomFlipX.h"

namespace engine {

TransitionZoomFlipX* TransitionZoomFlipX::create(float duration, Scene* scene) {
    return create(duration, scene, Orientation::RIGHT_OVER);
}

TransitionZoomFlipX* TransitionZoomFlipX::create(float duration, Scene* scene, Orientation orientation) {
    return createTransition<TransitionZoomFlipX>(duration, scene, orientation);
}

} // namespace engine
