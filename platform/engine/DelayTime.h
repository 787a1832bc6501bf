#pragma once
// Does nothing for its duration (a pause inside a sequence).

#include "engine/ActionInterval.h"

namespace engine {

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime() = default;
    bool init(float duration) { return initWithDuration(duration); }
};

} // namespace engine
