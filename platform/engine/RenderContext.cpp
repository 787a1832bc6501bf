/*
 * Wraps a cairo context around an image surface and draws node content through two mappings, node
 * space to engine units and engine units to pixels. A drawing first calls useTransform, which also
 * resets blending, so setBlending has to come after it, and then paints pictures in y-up
 * coordinates. Culling applies the same two mappings to compare boxes in pixels. One list shared
 * by the whole process records which contexts are active, innermost last.
 */
#include "engine/RenderContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The pointers are borrowed, and a context can be listed more than once, so the destructor takes
// out all of its own entries.
std::vector<RenderContext*>& stack() {
    static std::vector<RenderContext*> contexts;
    return contexts;
}

} // namespace

RenderContext::RenderContext(cairo_surface_t* target, const AffineTransform& unitToPixel)
    : target_(target),
      cr_(cairo_create(target)),
      width_(cairo_image_surface_get_width(target)),
      height_(cairo_image_surface_get_height(target)),
      unitToPixel_(unitToPixel) {}

// With a target 100 pixels high, scale 2 and origin (10, 5), the offsets come to -20 and 110, so
// the point (10, 5) lands on pixel position (0, 100), the lower-left corner.
RenderContext::RenderContext(cairo_surface_t* target, float scale, Vec2 origin)
    : RenderContext(target, AffineTransform{scale, 0, 0, -scale, -scale * origin.x,
                                            float(cairo_image_surface_get_height(target)) + scale * origin.y}) {}

RenderContext::~RenderContext() {
    auto& s = stack();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    cairo_surface_flush(target_);
    cairo_destroy(cr_);
}

void RenderContext::useTransform(const AffineTransform& nodeToTarget) {
    // The node's mapping applies first, the pixel mapping last. cairo_set_matrix replaces the old
    // matrix, so the transforms of successive nodes do not pile up.
    AffineTransform t = unitToPixel_.concat(nodeToTarget);
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_set_matrix(cr_, &m);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
}

void RenderContext::setBlending(bool enabled) {
    cairo_set_operator(cr_, enabled ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
}

void RenderContext::clear(const Color4F& color) {
    // Identity matrix and lifted clip let the paint cover the whole target even in the middle of a
    // clipped drawing; the restore brings back the caller's settings.
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_reset_clip(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void RenderContext::drawSurface(cairo_surface_t* surface, const Rect& source, const Rect& destination,
                                bool linear, bool repeat, float alpha, const Rect* fill) {
    if (!surface || destination.size.width <= 0 || destination.size.height <= 0 || source.size.width <= 0 ||
        source.size.height <= 0 || (alpha <= 0 && cairo_get_operator(cr_) == CAIRO_OPERATOR_OVER))
        return;
    const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
    double ox = source.origin.x, oy = source.origin.y;
    cairo_surface_t* sub = nullptr;
    if (!repeat) {
        // Sample only inside the rectangle (whole pixels around it).
        int x0 = std::clamp(int(std::floor(source.getMinX())), 0, sw);
        int y0 = std::clamp(int(std::floor(source.getMinY())), 0, sh);
        int x1 = std::clamp(int(std::ceil(source.getMaxX())), 0, sw);
        int y1 = std::clamp(int(std::ceil(source.getMaxY())), 0, sh);
        if (x1 <= x0 || y1 <= y0) return;
        // The sub-surface makes padding repeat the rectangle's own edge pixels instead of running
        // on into its neighbours. A source from x 10.5 to 14.5 takes columns 10 to 14 and leaves
        // ox at 0.5.
        if (x0 != 0 || y0 != 0 || x1 != sw || y1 != sh) {
            sub = cairo_surface_create_for_rectangle(surface, x0, y0, x1 - x0, y1 - y0);
            ox -= x0;
            oy -= y0;
        }
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(sub ? sub : surface);
    cairo_pattern_set_extend(pattern, repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    // User space (y up) -> picture pixels (y down).
    const double sx = source.size.width / destination.size.width;
    const double sy = source.size.height / destination.size.height;
    cairo_matrix_t m;
    // A 32x16 source at (0, 0) drawn to 64x32 at (10, 20) gives offsets -5 and 26, so the
    // destination's top-left point (10, 52) samples picture position (0, 0).
    cairo_matrix_init(&m, sx, 0, 0, -sy, ox - destination.origin.x * sx, oy + destination.getMaxY() * sy);
    cairo_pattern_set_matrix(pattern, &m);
    // Bilinear sampling is fast and fine down to half size; a picture drawn
    // smaller than that (a large photo as a thumbnail) is filtered properly.
    cairo_filter_t filter = CAIRO_FILTER_NEAREST;
    if (linear) {
        cairo_matrix_t userToDevice;
        cairo_get_matrix(cr_, &userToDevice);
        // The determinant is the device area of one user unit, whatever the rotation. A 256x256
        // picture shown at 100x100 has about 6.6 source pixels per device pixel, over the limit of
        // 4.
        const double devicePerUser = std::fabs(userToDevice.xx * userToDevice.yy - userToDevice.xy * userToDevice.yx);
        const double pixelsPerDevice = devicePerUser > 0 ? sx * sy / devicePerUser : 0;
        filter = pixelsPerDevice > 4 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR;
    }
    cairo_pattern_set_filter(pattern, filter);

    cairo_save(cr_);
    cairo_set_source(cr_, pattern);
    const Rect& area = fill ? *fill : destination;
    cairo_rectangle(cr_, area.origin.x, area.origin.y, area.size.width, area.size.height);
    if (alpha >= 1) {
        cairo_fill(cr_);
    } else {
        cairo_clip(cr_);
        cairo_paint_with_alpha(cr_, alpha);
    }
    cairo_restore(cr_);
    cairo_pattern_destroy(pattern);
    if (sub) cairo_surface_destroy(sub);
}

Rect RenderContext::pixelBounds(const AffineTransform& nodeToTarget, const Rect& rect) const {
    const AffineTransform toPixel = unitToPixel_.concat(nodeToTarget);
    const Vec2 corners[] = {toPixel.apply(rect.origin), toPixel.apply(Vec2(rect.origin.x + rect.size.width, rect.origin.y)),
                            toPixel.apply(Vec2(rect.origin.x, rect.origin.y + rect.size.height)),
                            toPixel.apply(Vec2(rect.origin.x + rect.size.width, rect.origin.y + rect.size.height))};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool RenderContext::mayReach(const AffineTransform& nodeToTarget, const Size& size) const {
    if (cullRect_.size.width <= 0 && cullRect_.size.height <= 0) return true;
    const Rect box = pixelBounds(nodeToTarget, Rect(0, 0, size.width, size.height));
    // Boxes that merely touch count as reaching: with a cull rectangle ending at x 100, a box
    // starting at 100 passes and one starting at 101 does not.
    return box.origin.x <= cullRect_.origin.x + cullRect_.size.width && cullRect_.origin.x <= box.origin.x + box.size.width &&
           box.origin.y <= cullRect_.origin.y + cullRect_.size.height && cullRect_.origin.y <= box.origin.y + box.size.height;
}

void RenderContext::push() { stack().push_back(this); }

void RenderContext::pop() {
    auto& s = stack();
    auto it = std::find(s.rbegin(), s.rend(), this);
    // A reverse iterator's base() is one past its element, hence the extra step. Only the
    // innermost entry goes, so A, B, A becomes A, B; a context not listed changes nothing.
    if (it != s.rend()) s.erase(std::next(it).base());
}

RenderContext* RenderContext::current() {
    auto& s = stack();
    return s.empty() ? nullptr : s.back();
}

} // namespace engine
