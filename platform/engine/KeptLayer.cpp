#include "engine/KeptLayer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool same(const AffineTransform& a, const AffineTransform& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

bool same(const Rect& a, const Rect& b) { return a.origin == b.origin && a.size == b.size; }

} // namespace

KeptLayer::~KeptLayer() { release(); }

void KeptLayer::release() {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    valid_ = false;
}

void KeptLayer::draw(RenderContext& ctx, const AffineTransform& nodeToTarget, const Rect& ownRect,
                     const std::function<void(RenderContext&)>& paint) {
    copied_ = false;
    // The whole pixels the layer can change: its box inside the visible area.
    const Rect box = ctx.pixelBounds(nodeToTarget, ownRect);
    const Rect& area = ctx.getVisibleArea();
    const int x0 = static_cast<int>(std::floor(std::max(box.getMinX(), area.getMinX())));
    const int y0 = static_cast<int>(std::floor(std::max(box.getMinY(), area.getMinY())));
    const int x1 = static_cast<int>(std::ceil(std::min(box.getMaxX(), area.getMaxX())));
    const int y1 = static_cast<int>(std::ceil(std::min(box.getMaxY(), area.getMaxY())));
    if (x1 <= x0 || y1 <= y0) return;
    const AffineTransform mapping = ctx.unitToPixel().concat(nodeToTarget);
    const bool kept = valid_ && surface_ && same(mapping, mapping_) && same(area, area_) && x0 == x_ && y0 == y_ &&
                      x1 - x0 == width_ && y1 - y0 == height_;
    if (!kept) {
        if (!surface_ || x1 - x0 != width_ || y1 - y0 != height_) {
            release();
            surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
            if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
                release();
                paint(ctx);  // no picture: draw directly
                return;
            }
        }
        x_ = x0;
        y_ = y0;
        width_ = x1 - x0;
        height_ = y1 - y0;
        mapping_ = mapping;
        area_ = area;
        const AffineTransform shifted = AffineTransform{1, 0, 0, 1, -float(x0), -float(y0)}.concat(ctx.unitToPixel());
        {
            RenderContext layer(surface_, shifted);
            layer.clear(Color4F(0, 0, 0, 0));
            layer.setVisibleArea(Rect(area.origin.x - x0, area.origin.y - y0, area.size.width, area.size.height));
            paint(layer);
        }
        cairo_surface_mark_dirty(surface_);
        valid_ = true;
    } else {
        copied_ = true;
    }
    cairo_t* cr = ctx.getCairo();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, surface_, x_, y_);
    cairo_rectangle(cr, x_, y_, width_, height_);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace engine
