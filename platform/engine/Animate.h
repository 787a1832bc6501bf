#pragma once
// Shows the frames of an animation on the target, one after another, through
// Node::setDisplayFrame (sprites override it). Duration: frames x delay x loops.

#include "engine/ActionInterval.h"

namespace engine {

class Animation;

class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    Animate() = default;
    ~Animate() override;
    bool init(Animation* animation);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_; }

private:
    Animation* animation_ = nullptr; // retained
    long shown_ = -1;                // index shown last
};

} // namespace engine
