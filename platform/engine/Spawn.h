#pragma once
// Runs actions at the same time; its duration is the longest of theirs.
// A spawn with no action, or with a null one, is not created.

#include <vector>

#include "engine/ActionGroup.h"

namespace engine {

class Spawn : public ActionGroup {
public:
    template <typename... Actions>
    static Spawn* create(Actions*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    Spawn() = default;
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<bool> finished_;
    bool running_ = false;
};

} // namespace engine
