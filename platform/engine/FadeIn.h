#pragma once
// Fades the target in to opacity 255.

#include "engine/FadeTo.h"

namespace engine {

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn() = default;
    bool init(float duration) { return FadeTo::init(duration, 255); }
};

} // namespace engine
