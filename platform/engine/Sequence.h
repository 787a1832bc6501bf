#pragma once
// Runs actions one after another; its duration is the sum of theirs. Each
// action starts (takes its start values from the target) when it is reached;
// instant actions in it run exactly once. A sequence with no action, or with
// a null one, is not created (create returns null).

#include <vector>

#include "engine/ActionGroup.h"

namespace engine {

class Sequence : public ActionGroup {
public:
    template <typename... Actions>
    static Sequence* create(Actions*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    Sequence() = default;
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<float> ends_; // cumulative end times
    std::size_t next_ = 0;    // first action not finished
    bool currentStarted_ = false;
};

} // namespace engine
