/*
 * Holds one reference per listed action, from takeActions() until destruction; a second list is
 * refused.
 */
#include "engine/ActionGroup.h"

namespace engine {

ActionGroup::~ActionGroup() {
    for (FiniteTimeAction* a : actions_) a->release();
}

bool ActionGroup::takeActions(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty() || !actions_.empty()) return false;
    // The whole list is checked before anything is retained, so a failure leaves nothing half
    // taken.
    for (FiniteTimeAction* a : actions)
        if (!a) return false;
    for (FiniteTimeAction* a : actions) {
        a->retain();
        actions_.push_back(a);
    }
    return true;
}

} // namespace engine
