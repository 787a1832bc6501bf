#pragma once
// An action spread over its duration: step(dt) adds dt to the elapsed time
// and calls update(elapsed / duration), clamped to [0, 1]; done once the
// elapsed time reaches the duration. A zero duration completes at the first step.
// Time counts from the first step after the action was started, so an action
// of 0.2 s run before two 0.1 s frames is finished after the second.

#include "engine/FiniteTimeAction.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
public:
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    float getElapsed() const { return elapsed_; }

protected:
    ActionInterval() = default;
    bool initWithDuration(float duration);

    float elapsed_ = 0;
    bool started_ = false;
};

} // namespace engine
