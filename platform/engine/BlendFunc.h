#pragma once
// How a node's pixels combine with what is already drawn: normal blending
// (premultiplied source over the target) or none (the source replaces the
// target, transparent pixels included, as an eraser needs).

namespace engine {

struct BlendFunc {
    bool enabled = true;

    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc DISABLE;

    bool operator==(const BlendFunc& o) const { return enabled == o.enabled; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
};

inline const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{true};
inline const BlendFunc BlendFunc::DISABLE{false};

} // namespace engine
