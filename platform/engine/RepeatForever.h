#pragma once
// Runs an interval action again and again until stopped; time left over at the
// end of one round counts towards the next.

#include "engine/Action.h"

namespace engine {

class ActionInterval;

class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    RepeatForever() = default;
    ~RepeatForever() override;
    bool init(ActionInterval* action);

    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

    ActionInterval* getInnerAction() const { return inner_; }

private:
    ActionInterval* inner_ = nullptr; // retained
};

} // namespace engine
