#pragma once
// A layer filled with one colour: its colour and opacity are the node's
// (setColor / setOpacity), drawn over its content rectangle. Like every
// layer its position is its lower-left corner unless ignore-anchor is
// switched off.

#include "engine/BlendFunc.h"
#include "engine/Layer.h"

namespace engine {

class DrawSignature;

class LayerColor : public Layer {
public:
    // Transparent black, the size of the design area.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float w) { setContentSize(Size(w, getContentSize().height)); }
    void changeHeight(float h) { setContentSize(Size(getContentSize().width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(RenderContext& ctx) override;
    DrawState appendDrawState(DrawSignature& sig) const override;
    // The content rectangle.
    bool getDrawExtent(Rect& ownRect) const override;

protected:
    // Everything that fixes the fill's pixels besides the transform: draw()
    // paints from it alone and the signature holds it whole, so the two
    // cannot drift apart. No implicit padding: its bytes are its values.
    struct Fill {
        Size size;
        Color3B color;
        uint8_t opacity;
        bool blend;
        uint8_t unused[3] = {};
    };
    static_assert(sizeof(Fill) == sizeof(Size) + sizeof(Color3B) + 5, "Fill has padding");
    Fill fill() const;

    BlendFunc blend_;
};

} // namespace engine
