/*
 * Refuses rates of zero or below before storing them.
 */
#include "engine/EaseRateAction.h"

namespace engine {

bool EaseRateAction::init(ActionInterval* action, float rate) {
    // EaseOut divides by the rate.
    if (rate <= 0) return false;
    rate_ = rate;
    return ActionEase::init(action);
}

} // namespace engine
