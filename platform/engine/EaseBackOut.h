#pragma once
// Ease with a slight overshoot past the end before settling (about 10 %).

#include "engine/ActionEase.h"

namespace engine {

class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    EaseBackOut() = default;
    float ease(float t) const override;
};

} // namespace engine
