/*
 * Gives a widget container a background drawn by a colour or gradient layer that it owns outside
 * the node tree. The background setters store their value and push the colours to the layers
 * through refreshBackground(), while size and opacity are set in backgroundLayer(), each time the
 * node is described or drawn. Signature and drawing both go through that method, so a resize or
 * fade needs no refresh.
 */
#include "engine/ui/Layout.h"

#include "engine/LayerColor.h"
#include "engine/LayerGradient.h"
#include "engine/render/DrawSignature.h"

namespace engine::ui {

Layout* Layout::create() { return createAutoreleased<Layout>(); }

Layout::Layout() { setAnchorPoint(Vec2(0, 0)); }

Layout::~Layout() {
    safeRelease(solidLayer_);
    safeRelease(gradientLayer_);
}

bool Layout::init() { return Widget::init(); }

void Layout::setBackGroundColorType(BackGroundColorType type) {
    colorType_ = type;
    refreshBackground();
}

void Layout::setBackGroundColor(const Color3B& color) {
    solidColor_ = color;
    refreshBackground();
}

void Layout::setBackGroundColor(const Color3B& start, const Color3B& end) {
    startColor_ = start;
    endColor_ = end;
    refreshBackground();
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
    colorVector_ = vector;
    refreshBackground();
}

void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    colorOpacity_ = opacity;
    refreshBackground();
}

// A layer is made the first time its type is chosen, then kept and recoloured through later type
// changes until the destructor. The retain holds it, as no parent does.
void Layout::refreshBackground() {
    if (colorType_ == BackGroundColorType::SOLID && !solidLayer_) {
        solidLayer_ = LayerColor::create();
        safeRetain(solidLayer_);
    }
    if (colorType_ == BackGroundColorType::GRADIENT && !gradientLayer_) {
        gradientLayer_ = LayerGradient::create();
        safeRetain(gradientLayer_);
    }
    if (solidLayer_) solidLayer_->setColor(solidColor_);
    if (gradientLayer_) {
        gradientLayer_->setStartColor(startColor_);
        gradientLayer_->setEndColor(endColor_);
        gradientLayer_->setStartOpacity(255);
        gradientLayer_->setEndOpacity(255);
        gradientLayer_->setVector(colorVector_);
    }
}

LayerColor* Layout::backgroundLayer() const {
    LayerColor* layer = nullptr;
    if (colorType_ == BackGroundColorType::SOLID) layer = solidLayer_;
    if (colorType_ == BackGroundColorType::GRADIENT) layer = gradientLayer_;
    if (!layer) return nullptr;
    layer->setContentSize(getContentSize());
    // The background's own opacity is scaled by the node's displayed one: 128 under a displayed
    // 128 gives 128 * 128 / 255, cut to 64.
    layer->setOpacity(static_cast<uint8_t>(colorOpacity_ * getDisplayedOpacity() / 255));
    return layer;
}

Node::DrawState Layout::appendDrawState(DrawSignature& sig) const {
    LayerColor* layer = backgroundLayer();
    if (!layer) return DrawState::NOTHING;
    sig.add(colorType_);
    return layer->appendDrawState(sig);
}

void Layout::draw(RenderContext& ctx) {
    // The background layer is not in the tree: it is drawn in this node's space
    // (a layer at (0, 0) maps its space onto its parent's unchanged).
    if (LayerColor* layer = backgroundLayer()) layer->visit(ctx, getDrawTransform());
}

} // namespace engine::ui
