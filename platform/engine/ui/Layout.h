#pragma once
// A plain widget container with a content size and an optional background
// (none, one colour, or a two-colour gradient), used as rows, pages and the
// inner container of scroll views. Children are placed by their own
// positions (lower-left origin); anchor (0, 0). Touch is off by default; switched on, the
// layout claims touches in its rectangle like any widget (and swallows them
// unless told not to). Clipping is accepted and ignored: children may reach
// past the content size and are drawn there.

#include "engine/ui/Widget.h"

namespace engine {
class LayerColor;
class LayerGradient;
} // namespace engine

namespace engine::ui {

class Layout : public Widget {
public:
    enum class BackGroundColorType { NONE, SOLID, GRADIENT };

    static Layout* create();
    Layout();
    ~Layout() override;
    bool init() override;

    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return colorType_; }
    // Solid colour.
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return solidColor_; }
    // Gradient from start to end along the vector (default (0, -1): start at the top).
    void setBackGroundColor(const Color3B& start, const Color3B& end);
    const Color3B& getBackGroundStartColor() const { return startColor_; }
    const Color3B& getBackGroundEndColor() const { return endColor_; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return colorVector_; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return colorOpacity_; }

    // Stored only: nothing is clipped.
    void setClippingEnabled(bool enabled) { clippingEnabled_ = enabled; }
    bool isClippingEnabled() const { return clippingEnabled_; }

    void draw(RenderContext& ctx) override;
    DrawState appendDrawState(DrawSignature& sig) const override;

private:
    // The background layer, sized and faded as this node draws it (null:
    // none); draw() visits it and the signature is the layer's own, so the
    // two describe one drawing.
    LayerColor* backgroundLayer() const;
    void refreshBackground();

    BackGroundColorType colorType_ = BackGroundColorType::NONE;
    Color3B solidColor_{255, 255, 255};
    Color3B startColor_{255, 255, 255};
    Color3B endColor_{255, 255, 255};
    Vec2 colorVector_{0, -1};
    uint8_t colorOpacity_ = 255;
    bool clippingEnabled_ = false;
    // Drawn under the children; not part of the tree.
    LayerColor* solidLayer_ = nullptr;
    LayerGradient* gradientLayer_ = nullptr;
};

} // namespace engine::ui
