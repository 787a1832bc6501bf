#pragma once
// Runs an action a number of times in a row (restarting it each time).

#include "engine/ActionInterval.h"

namespace engine {

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat() = default;
    ~Repeat() override;
    bool init(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    FiniteTimeAction* inner_ = nullptr; // retained
    unsigned times_ = 0;
    unsigned done_ = 0;
    bool innerRunning_ = false;
};

} // namespace engine
