#include "engine/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(const std::function<void()>& function) { return createAutoreleased<CallFunc>(function); }

bool CallFunc::init(const std::function<void()>& function) {
    function_ = function;
    return true;
}

void CallFunc::update(float) {
    if (!function_) return;
    // The function may stop this action (and drop it); keep a copy alive.
    auto fn = function_;
    fn();
}

} // namespace engine
