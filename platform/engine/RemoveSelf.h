#pragma once
// Removes the target from its parent (with cleanup unless told otherwise).

#include "engine/ActionInstant.h"

namespace engine {

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf() = default;
    bool init(bool cleanup);
    void update(float t) override;

private:
    bool cleanup_ = true;
};

} // namespace engine
