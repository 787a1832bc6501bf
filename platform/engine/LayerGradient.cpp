/*
 * Paints the content rectangle with a two-colour linear gradient through cairo. The creators and
 * init forms lead to the three-argument initWithColor(), which sets up the base layer and then
 * stores colours and vector. At drawing time gradient() gathers these with the base fill, and both
 * draw() and appendDrawState() work from that one value.
 */
#include "engine/LayerGradient.h"

#include <cairo.h>

#include <cmath>

#include "engine/CreateWith.h"
#include "engine/render/DrawSignature.h"
#include "engine/render/RenderContext.h"

namespace engine {

LayerGradient* LayerGradient::create() { return createAutoreleased<LayerGradient>(); }

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0, -1));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    return createWith<LayerGradient>([&](LayerGradient& l) { return l.initWithColor(start, end, vector); });
}

bool LayerGradient::init() { return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255)); }

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    return initWithColor(start, end, Vec2(0, -1));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    // White is the neutral tint: the base colour multiplies both stops in draw(), so the gradient
    // starts out with its own colours unchanged.
    if (!LayerColor::initWithColor(Color4B(255, 255, 255, 255))) return false;
    start_ = start;
    end_ = end;
    vector_ = vector;
    return true;
}

Node::DrawState LayerGradient::appendDrawState(DrawSignature& sig) const {
    const Gradient g = gradient();
    if (g.fill.size.width <= 0 || g.fill.size.height <= 0) return DrawState::NOTHING;
    sig.add(g);
    return DrawState::DESCRIBED;
}

void LayerGradient::draw(RenderContext& ctx) {
    const Gradient g = gradient();
    const Size size = g.fill.size;
    if (size.width <= 0 || size.height <= 0) return;
    const double opacity = g.fill.opacity / 255.0;
    const Color3B tint = g.fill.color;
    // The gradient line runs through the centre along the vector and spans
    // the rectangle's extent in that direction, so opposite corners get the
    // pure colours.
    float length = g.vector.length();
    // A zero vector has no direction and would divide by zero, so it falls back to the default,
    // downwards.
    Vec2 u = length > 0 ? g.vector / length : Vec2(0, -1);
    // For 200 by 100 and vector (0, -1), half is 50 and the line runs from (100, 100) down to
    // (100, 0).
    const float half = (size.width * std::fabs(u.x) + size.height * std::fabs(u.y)) / 2;
    const Vec2 centre(size.width / 2, size.height / 2);
    const Vec2 from = centre - u * half, to = centre + u * half;

    ctx.useTransform(getDrawTransform());
    ctx.setBlending(g.fill.blend);
    cairo_t* cr = ctx.getCairo();
    cairo_pattern_t* pattern = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
    auto stop = [&](double offset, const Color4B& c) {
        // 65025 is 255 * 255: a channel of 255 under a tint of 128 gives about 0.502.
        cairo_pattern_add_color_stop_rgba(pattern, offset, c.r * tint.r / 65025.0, c.g * tint.g / 65025.0,
                                          c.b * tint.b / 65025.0, c.a / 255.0 * opacity);
    };
    stop(0, g.start);
    stop(1, g.end);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_fill(cr);
    // The cairo context holds its own reference to the source, so this gives up only the one from
    // creation.
    cairo_pattern_destroy(pattern);
}

} // namespace engine
