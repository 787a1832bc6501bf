#pragma once
// A layer filled with a linear gradient from a start colour to an end colour
// along a direction vector, across the whole content rectangle: the corner
// furthest against the vector gets the start colour, the corner furthest
// along it the end colour. The default vector (0, -1) puts the start colour
// at the top; (1, 0) runs from left to right. The node's opacity fades both.

#include "engine/LayerColor.h"

namespace engine {

class DrawSignature;

class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    bool init() override;
    using LayerColor::initWithColor;
    bool initWithColor(const Color4B& start, const Color4B& end);
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);

    void setStartColor(const Color3B& c) {
        start_.r = c.r;
        start_.g = c.g;
        start_.b = c.b;
    }
    Color3B getStartColor() const { return Color3B(start_.r, start_.g, start_.b); }
    void setEndColor(const Color3B& c) {
        end_.r = c.r;
        end_.g = c.g;
        end_.b = c.b;
    }
    Color3B getEndColor() const { return Color3B(end_.r, end_.g, end_.b); }
    void setStartOpacity(uint8_t a) { start_.a = a; }
    uint8_t getStartOpacity() const { return start_.a; }
    void setEndOpacity(uint8_t a) { end_.a = a; }
    uint8_t getEndOpacity() const { return end_.a; }
    void setVector(const Vec2& v) { vector_ = v; }
    const Vec2& getVector() const { return vector_; }

    void draw(RenderContext& ctx) override;
    DrawState appendDrawState(DrawSignature& sig) const override;

private:
    // Everything that fixes the gradient's pixels besides the transform
    // (see LayerColor::Fill).
    struct Gradient {
        Fill fill;
        Color4B start, end;
        Vec2 vector;
    };
    static_assert(sizeof(Gradient) == sizeof(Fill) + 2 * sizeof(Color4B) + sizeof(Vec2), "Gradient has padding");
    Gradient gradient() const { return Gradient{fill(), start_, end_, vector_}; }

    Color4B start_{0, 0, 0, 255};
    Color4B end_{0, 0, 0, 255};
    Vec2 vector_{0, -1};
};

} // namespace engine
