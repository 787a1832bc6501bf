#pragma once
// Turns the target to an angle (clockwise degrees) the short way round over the duration.

#include "engine/ActionInterval.h"

namespace engine {

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    RotateTo() = default;
    bool init(float duration, float angle);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float end_ = 0;
    float start_ = 0;
    float diff_ = 0;
};

} // namespace engine
