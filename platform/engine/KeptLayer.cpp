#include "engine/KeptLayer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/ClearedPicture.h"
#include "engine/DerivedSurfaceCache.h"

namespace engine {

namespace {

bool same(const AffineTransform& a, const AffineTransform& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

bool same(const Rect& a, const Rect& b) { return a.origin == b.origin && a.size == b.size; }

Rect unionOf(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
    const float x1 = std::max(a.getMaxX(), b.getMaxX()), y1 = std::max(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

float areaOf(const Rect& r) { return std::max(0.0f, r.size.width) * std::max(0.0f, r.size.height); }

// Whether every pixel of the rectangle (whole pixels inside the surface) has full alpha.
bool opaqueRegion(cairo_surface_t* surface, int x0, int y0, int x1, int y1) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = y0; y < y1; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + std::size_t(y) * stride);
        for (int x = x0; x < x1; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

} // namespace

KeptLayer::~KeptLayer() { release(); }

void KeptLayer::release() {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    valid_ = false;
}

void KeptLayer::invalidate(const Rect& ownRect) {
    // A few rectangles at most; one that a neighbour's union covers without
    // growing the area to repaint joins it.
    constexpr std::size_t MAX_RECTS = 8;
    Rect joined = ownRect;
    for (std::size_t i = 0; i < dirtyRects_.size();) {
        const Rect both = unionOf(dirtyRects_[i], joined);
        if (areaOf(both) <= areaOf(dirtyRects_[i]) + areaOf(joined)) {
            joined = both;
            dirtyRects_.erase(dirtyRects_.begin() + std::ptrdiff_t(i));
            i = 0;
        } else {
            ++i;
        }
    }
    dirtyRects_.push_back(joined);
    if (dirtyRects_.size() > MAX_RECTS) {
        Rect all = dirtyRects_.front();
        for (const Rect& r : dirtyRects_) all = unionOf(all, r);
        dirtyRects_.assign(1, all);
    }
}

void KeptLayer::draw(RenderContext& ctx, const AffineTransform& nodeToTarget, const Rect& ownRect,
                     const std::function<void(RenderContext&)>& paint) {
    copied_ = false;
    if (ctx.isDegenerate(nodeToTarget)) return; // covers no pixel
    // A picture that a failed draw left in cairo's error state is never reused.
    if (surface_ && cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) release();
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
    const AffineTransform shifted = AffineTransform{1, 0, 0, 1, -float(x0), -float(y0)}.concat(ctx.unitToPixel());
    if (kept && !dirtyRects_.empty()) {
        // Only the whole pixels the changed rectangles reach, clipped, so
        // they come out as a full paint would draw them; one paint for all.
        struct Box {
            int x0, y0, x1, y1;
        };
        std::vector<Box> boxes;
        Box all{x1, y1, x0, y0};
        for (const Rect& dirty : dirtyRects_) {
            const Rect box2 = ctx.pixelBounds(nodeToTarget, dirty);
            const Box b{std::max(x0, static_cast<int>(std::floor(box2.getMinX()))),
                        std::max(y0, static_cast<int>(std::floor(box2.getMinY()))),
                        std::min(x1, static_cast<int>(std::ceil(box2.getMaxX()))),
                        std::min(y1, static_cast<int>(std::ceil(box2.getMaxY())))};
            if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
            boxes.push_back(b);
            all = Box{std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
        }
        if (!boxes.empty()) {
            RenderContext layer(surface_, shifted);
            cairo_t* cr = layer.getCairo();
            for (const Box& b : boxes) cairo_rectangle(cr, b.x0 - x0, b.y0 - y0, b.x1 - b.x0, b.y1 - b.y0);
            cairo_clip(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            layer.setVisibleArea(
                Rect(float(all.x0 - x0), float(all.y0 - y0), float(all.x1 - all.x0), float(all.y1 - all.y0)));
            paint(layer);
        }
        cairo_surface_mark_dirty(surface_);
        // Only the repainted pixels can have turned translucent (a picture
        // that was not opaque throughout is laid over with blending anyway).
        for (const Box& b : boxes)
            if (opaque_) opaque_ = opaqueRegion(surface_, b.x0 - x0, b.y0 - y0, b.x1 - x0, b.y1 - y0);
    }
    dirtyRects_.clear();
    if (!kept) {
        bool fresh = false;
        if (!surface_ || x1 - x0 != width_ || y1 - y0 != height_) {
            release();
            surface_ = ClearedPicture::create(x1 - x0, y1 - y0);
            fresh = true;
            if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
                release();
                paint(ctx); // no picture: draw directly
                return;
            }
        }
        x_ = x0;
        y_ = y0;
        width_ = x1 - x0;
        height_ = y1 - y0;
        mapping_ = mapping;
        area_ = area;
        {
            RenderContext layer(surface_, shifted);
            if (!fresh) layer.clear(Color4F(0, 0, 0, 0));
            layer.setVisibleArea(Rect(area.origin.x - x0, area.origin.y - y0, area.size.width, area.size.height));
            paint(layer);
        }
        cairo_surface_mark_dirty(surface_);
        opaque_ = DerivedSurfaceCache::isOpaque(surface_);
        valid_ = true;
    } else {
        copied_ = true;
    }
    // Over a frame only cleared to black the picture is one copy.
    if (ctx.layOverClearedBlack(surface_, x_, y_)) return;
    cairo_t* cr = ctx.getCairo();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, opaque_ ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, surface_, x_, y_);
    cairo_rectangle(cr, x_, y_, width_, height_);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace engine
