/*
 * Paints a rectangle in one colour over the node's content size. The create() and init forms end
 * in the sized initWithColor(), which puts colour, opacity and size into the node's own fields.
 * Both draw() and appendDrawState() read them back through fill(), after the parents' cascade, so
 * what is painted and what is described come from the same values.
 */
#include "engine/LayerColor.h"

#include <cairo.h>

#include "engine/CreateWith.h"
#include "engine/Director.h"
#include "engine/render/DrawSignature.h"
#include "engine/render/RenderContext.h"

namespace engine {

LayerColor* LayerColor::create() { return createAutoreleased<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    return createWith<LayerColor>([&](LayerColor& l) { return l.initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createWith<LayerColor>([&](LayerColor& l) { return l.initWithColor(color, width, height); });
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    Size size = Director::getInstance()->getWinSize();
    return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // The base init goes first, so that the size set below replaces the design-area size of a
    // plain layer.
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

bool LayerColor::getDrawExtent(Rect& ownRect) const {
    ownRect = Rect(Vec2(), getContentSize());
    return true;
}

LayerColor::Fill LayerColor::fill() const {
    return Fill{getContentSize(), getDisplayedColor(), getDisplayedOpacity(), blend_.enabled};
}

Node::DrawState LayerColor::appendDrawState(DrawSignature& sig) const {
    const Fill f = fill();
    // An empty rectangle is reported as nothing, matching the early return in draw().
    if (f.size.width <= 0 || f.size.height <= 0) return DrawState::NOTHING;
    sig.add(f);
    return DrawState::DESCRIBED;
}

void LayerColor::draw(RenderContext& ctx) {
    const Fill f = fill();
    const Size size = f.size;
    if (size.width <= 0 || size.height <= 0) return;
    const Color3B c = f.color;
    const double alpha = f.opacity / 255.0;
    // Opacity 0 changes no pixel while blending is on. With blending off the fill still goes
    // ahead.
    if (alpha <= 0 && f.blend) return;
    // Opaque, it replaces what it covers wholly: over all of the target it is
    // the frame's clear (put off, so that opaque pictures over it replace
    // it), else a frame's clear is needed only around it.
    const Rect own(0, 0, size.width, size.height);
    // Opacity 255 gives alpha 1 and may become the clear; 254 gives about 0.996 and is painted
    // normally.
    if (alpha >= 1 &&
        ctx.fillWholeAsClear(getDrawTransform(), own, Color4F(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1)))
        return;
    if (alpha >= 1) ctx.flushClearAround(getDrawTransform(), own);
    ctx.useTransform(getDrawTransform());
    ctx.setBlending(f.blend);
    cairo_t* cr = ctx.getCairo();
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_fill(cr);
}

} // namespace engine
