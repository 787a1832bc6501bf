#pragma once
// Calls a function once, when the action is reached.

#include <functional>

#include "engine/ActionInstant.h"

namespace engine {

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& function);
    CallFunc() = default;
    bool init(const std::function<void()>& function);
    void update(float t) override;

private:
    std::function<void()> function_;
};

} // namespace engine
