#pragma once
// Power ease in the first half and out in the second (symmetric about t = 0.5).

#include "engine/EaseRateAction.h"

namespace engine {

class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut() = default;
    float ease(float t) const override;
};

} // namespace engine
