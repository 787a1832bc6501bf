#pragma once
// Holds one reference to an object for a scope, so that callbacks run in that
// scope may drop every other reference without destroying it under our feet.

#include "engine/Ref.h"

namespace engine::ui {

class KeepAlive {
public:
    explicit KeepAlive(Ref* object) : object_(object) { object_->retain(); }
    ~KeepAlive() { object_->release(); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    Ref* object_;
};

} // namespace engine::ui
