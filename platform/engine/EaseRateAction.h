#pragma once
// Base of the power easings with a rate.

#include "engine/ActionEase.h"

namespace engine {

class EaseRateAction : public ActionEase {
public:
    bool init(ActionInterval* action, float rate);
    float getRate() const { return rate_; }

protected:
    EaseRateAction() = default;
    float rate_ = 1;
};

} // namespace engine
