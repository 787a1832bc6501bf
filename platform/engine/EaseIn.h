#pragma once
// Power ease: t ^ rate.

#include "engine/EaseRateAction.h"

namespace engine {

class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn() = default;
    float ease(float t) const override;
};

} // namespace engine
