#pragma once
// Fades the target out to opacity 0.

#include "engine/FadeTo.h"

namespace engine {

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut() = default;
    bool init(float duration) { return FadeTo::init(duration, 0); }
};

} // namespace engine
