#pragma once
// An action with a known duration (seconds).

#include "engine/Action.h"

namespace engine {

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }

protected:
    FiniteTimeAction() = default;
    float duration_ = 0;
};

} // namespace engine
