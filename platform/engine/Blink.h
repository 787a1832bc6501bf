#pragma once
// Switches the target's visibility `times` times over the duration; the
// original visibility comes back when the action ends or is stopped.

#include "engine/ActionInterval.h"

namespace engine {

class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int times);
    Blink() = default;
    bool init(float duration, int times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    int times_ = 1;
    bool originalVisible_ = true;
};

} // namespace engine
