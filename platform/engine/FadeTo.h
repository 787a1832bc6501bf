#pragma once
// Changes the target's opacity to a value over the duration (from its opacity when started).

#include <cstdint>

#include "engine/ActionInterval.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo() = default;
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    uint8_t to_ = 255;
    uint8_t from_ = 255;
};

} // namespace engine
