#pragma once
// Power ease: t ^ (1 / rate) (a rate above 1 starts fast and slows down).

#include "engine/EaseRateAction.h"

namespace engine {

class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut() = default;
    float ease(float t) const override;
};

} // namespace engine
