/*
 * Turns an action's progress into a frame index and passes that frame to the target, using the
 * Animation's length in init and its frames and loops on each update.
 */
#include "engine/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/Animation.h"
#include "engine/Node.h"

namespace engine {

Animate* Animate::create(Animation* animation) { return createAutoreleased<Animate>(animation); }

Animate::~Animate() { safeRelease(animation_); }

bool Animate::init(Animation* animation) {
    if (!animation) return false;
    assignRetained(animation_, animation);
    return initWithDuration(animation->getDuration() * static_cast<float>(std::max(1u, animation->getLoops())));
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Forgets the last run's frame; otherwise update(0) would skip frame 0 if that was the one
    // shown last.
    shown_ = -1;
    update(0); // the first frame shows at once
}

void Animate::update(float t) {
    const auto& frames = animation_->getFrames();
    if (!target_ || frames.empty()) return;
    const long count = static_cast<long>(frames.size());
    const long loops = std::max(1u, animation_->getLoops());
    long index;
    // The end needs its own case: 3 frames x 2 loops give step 6, and 6 % 3 would jump back to
    // frame 0.
    if (t >= 1) {
        index = count - 1;
    } else {
        // The tolerance keeps float time sums (3 x 0.1 s of 0.3 s) on the right frame.
        const double units = std::max(0.0, static_cast<double>(t)) * static_cast<double>(count * loops);
        const long step = static_cast<long>(std::floor(units + 1e-4));
        index = step % count;
    }
    if (index == shown_) return;
    shown_ = index;
    target_->setDisplayFrame(frames[static_cast<std::size_t>(index)]);
}

} // namespace engine
