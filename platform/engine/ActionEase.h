#pragma once
// Base of easings: runs an inner interval action with its progress reshaped
// by ease(t). The duration is the inner action's.

#include "engine/ActionInterval.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    bool init(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_; }

    virtual float ease(float t) const = 0;

protected:
    ActionEase() = default;

private:
    ActionInterval* inner_ = nullptr; // retained
};

} // namespace engine
