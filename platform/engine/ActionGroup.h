#pragma once
// Base of the actions made of several finite-time actions (Sequence, Spawn):
// holds one reference to each of them.

#include <vector>

#include "engine/ActionInterval.h"

namespace engine {

class ActionGroup : public ActionInterval {
public:
    ~ActionGroup() override;
    const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

protected:
    ActionGroup() = default;
    // Takes the actions; false (nothing taken) for an empty list or a null entry.
    bool takeActions(const std::vector<FiniteTimeAction*>& actions);

    std::vector<FiniteTimeAction*> actions_;
};

} // namespace engine
