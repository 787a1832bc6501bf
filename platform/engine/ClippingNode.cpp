#include "engine/ClippingNode.h"

#include <cairo.h>

#include "engine/RenderContext.h"

namespace engine {

ClippingNode* ClippingNode::create() { return createAutoreleased<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) { return createAutoreleased<ClippingNode>(stencil); }

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode() { safeRelease(stencil_); }

bool ClippingNode::init() { return Node::init(); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    if (stencil_ && isRunning()) stencil_->onExit();
    safeRetain(stencil);
    safeRelease(stencil_);
    stencil_ = stencil;
    if (stencil_ && isRunning()) stencil_->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

namespace {

// Turns the stencil's coverage into a hard mask: 255 inside, 0 outside.
void hardenMask(cairo_pattern_t* mask, float threshold, bool inverted) {
    cairo_surface_t* surface = nullptr;
    if (cairo_pattern_get_surface(mask, &surface) != CAIRO_STATUS_SUCCESS || !surface) return;
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return;
    cairo_surface_flush(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_A8 && format != CAIRO_FORMAT_ARGB32) return;
    unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data) return;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int limit = threshold >= 1.0f ? 0 : int(threshold * 255.0f);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = data + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            if (format == CAIRO_FORMAT_A8) {
                const bool inside = (row[x] > limit) != inverted;
                row[x] = inside ? 255 : 0;
            } else {
                auto* pixel = reinterpret_cast<uint32_t*>(row) + x;
                const bool inside = (int(*pixel >> 24) > limit) != inverted;
                *pixel = inside ? 0xffffffffu : 0u;
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace

void ClippingNode::visit(RenderContext& ctx, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    if (!stencil_) {
        Node::visit(ctx, parentTransform);
        return;
    }
    cairo_t* cr = ctx.getCairo();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_push_group(cr);
    Node::visit(ctx, parentTransform);  // the children, and this node's draw transform
    cairo_identity_matrix(cr);
    cairo_pattern_t* content = cairo_pop_group(cr);

    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    const bool stencilVisible = stencil_->isVisible();
    stencil_->setVisible(true);
    stencil_->visit(ctx, getDrawTransform());
    stencil_->setVisible(stencilVisible);
    cairo_identity_matrix(cr);
    cairo_pattern_t* mask = cairo_pop_group(cr);
    hardenMask(mask, alphaThreshold_, inverted_);

    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source(cr, content);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
    cairo_pattern_destroy(content);
    cairo_restore(cr);
}

} // namespace engine
