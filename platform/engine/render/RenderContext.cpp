#include "engine/render/RenderContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/Renderer.h"
#include "engine/render/AffineBlit.h"
#include "engine/render/DerivedSurfaceCache.h"

namespace engine {

namespace {

// Paints the source over the rectangle, faded by alpha.
void fillWithAlpha(cairo_t* cr, double x, double y, double width, double height, float alpha) {
    cairo_rectangle(cr, x, y, width, height);
    if (alpha >= 1) {
        cairo_fill(cr);
    } else {
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
}

// The whole target pixels around a user-space rectangle drawn through an
// unturned toDevice; false when too small to copy (or absurdly large).
bool copyBox(const cairo_matrix_t& toDevice, const Rect& area, double& bx0, double& by0, double& bx1, double& by1,
             double minArea = RenderContext::COPIED_DRAWING_AREA) {
    const double ax0 = toDevice.xx * area.getMinX() + toDevice.x0, ax1 = toDevice.xx * area.getMaxX() + toDevice.x0;
    const double ay0 = toDevice.yy * area.getMinY() + toDevice.y0, ay1 = toDevice.yy * area.getMaxY() + toDevice.y0;
    bx0 = std::floor(std::min(ax0, ax1));
    bx1 = std::ceil(std::max(ax0, ax1));
    by0 = std::floor(std::min(ay0, ay1));
    by1 = std::ceil(std::max(ay0, ay1));
    return bx1 - bx0 > 0 && by1 - by0 > 0 && (bx1 - bx0) * (by1 - by0) >= minArea && bx1 - bx0 <= 1e5 &&
           by1 - by0 <= 1e5;
}

// The copy stored for key (see DerivedSurfaceCache::drawn), or, the first
// time it is asked for, a scratch copy drawn the same way that the caller
// destroys (*scratch is set): the pixels never depend on what is stored.
cairo_surface_t* copyOrScratch(cairo_surface_t* owner, const std::vector<double>& key, int width, int height,
                               const std::function<void(cairo_t*)>& draw, bool* opaque, bool* scratch) {
    *scratch = false;
    if (cairo_surface_t* copy = DerivedSurfaceCache::drawn(owner, key, width, height, draw, opaque)) return copy;
    cairo_surface_t* copy = DerivedSurfaceCache::painted(width, height, draw, true);
    if (opaque) *opaque = false;
    *scratch = copy != nullptr;
    return copy;
}

// For a drawing over box (whole target pixels) that a clip leaves mostly
// out: the copy of only its part `visible`, stored under key and that part's
// place in the drawing (a static clip asks for the same part frame after
// frame) or a scratch copy as copyOrScratch gives, with (x, y) set to the
// part's top-left target pixel before draw runs.
cairo_surface_t* partCopy(cairo_surface_t* owner, std::vector<double> key, const double box[4], const double visible[4],
                          const std::function<void(cairo_t*)>& draw, double& x, double& y, bool* opaque,
                          bool* scratch) {
    x = visible[0];
    y = visible[1];
    key.insert(key.end(), {-1, visible[0] - box[0], visible[1] - box[1], visible[2] - box[0], visible[3] - box[1]});
    return copyOrScratch(owner, key, int(visible[2] - visible[0]), int(visible[3] - visible[1]), draw, opaque, scratch);
}

std::vector<RenderContext*>& stack() {
    static std::vector<RenderContext*> contexts;
    return contexts;
}

} // namespace

RenderContext::RenderContext(cairo_surface_t* target, const AffineTransform& unitToPixel)
    : target_(target), cr_(cairo_create(target)), width_(cairo_image_surface_get_width(target)),
      height_(cairo_image_surface_get_height(target)), unitToPixel_(unitToPixel),
      visibleArea_(0, 0, float(width_), float(height_)) {}

RenderContext::RenderContext(cairo_surface_t* target, float scale, Vec2 origin)
    : RenderContext(target, AffineTransform{scale, 0, 0, -scale, -scale * origin.x,
                                            float(cairo_image_surface_get_height(target)) + scale * origin.y}) {}

RenderContext::~RenderContext() {
    auto& s = stack();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    flushClear();
    cairo_surface_flush(target_);
    cairo_destroy(cr_);
}

void RenderContext::useTransform(const AffineTransform& nodeToTarget) {
    ++touches_;
    AffineTransform t = unitToPixel_.concat(nodeToTarget);
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_set_matrix(cr_, &m);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
}

void RenderContext::setBlending(bool enabled) {
    ++touches_;
    cairo_set_operator(cr_, enabled ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
}

Rect RenderContext::pixelBounds(const AffineTransform& nodeToTarget, const Rect& ownRect) const {
    const AffineTransform t = unitToPixel_.concat(nodeToTarget);
    const Vec2 corners[4] = {t.apply(ownRect.origin), t.apply(Vec2(ownRect.getMaxX(), ownRect.getMinY())),
                             t.apply(Vec2(ownRect.getMinX(), ownRect.getMaxY())),
                             t.apply(Vec2(ownRect.getMaxX(), ownRect.getMaxY()))};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2);
}

bool RenderContext::reachesVisibleArea(const AffineTransform& nodeToTarget, const Rect& ownRect) const {
    const Rect box = pixelBounds(nodeToTarget, ownRect);
    const Rect& area = visibleArea_;
    // A NaN transform compares false everywhere and is drawn (cairo ignores it).
    return !(box.getMaxX() <= area.getMinX() || box.getMinX() >= area.getMaxX() || box.getMaxY() <= area.getMinY() ||
             box.getMinY() >= area.getMaxY());
}

bool RenderContext::isDegenerate(const AffineTransform& nodeToTarget) const {
    // Below a millionth of a pixel per unit square nothing is visible.
    constexpr double MIN_PIXEL_AREA = 1e-6;
    const AffineTransform t = unitToPixel_.concat(nodeToTarget);
    const double det = double(t.a) * t.d - double(t.b) * t.c;
    const bool finite = std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
                        std::isfinite(t.tx) && std::isfinite(t.ty);
    return !finite || !(std::fabs(det) >= MIN_PIXEL_AREA);
}

void RenderContext::clear(const Color4F& color) {
    ++touches_;
    clearColor_ = color;
    clearPending_ = true;
}

void RenderContext::flushClear() const {
    ++touches_;
    if (!clearPending_) return;
    clearPending_ = false;
    // Independent of the drawing state (restored after), so applying it late
    // gives what applying it at once would have.
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_reset_clip(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

bool RenderContext::unclipped() const {
    // The clip must be the whole target.
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr_);
    cairo_restore(cr_);
    const bool whole = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1 &&
                       clip->rectangles[0].x == 0 && clip->rectangles[0].y == 0 &&
                       clip->rectangles[0].width == width_ && clip->rectangles[0].height == height_;
    cairo_rectangle_list_destroy(clip);
    return whole;
}

bool RenderContext::coveredPixels(const AffineTransform& nodeToTarget, const Rect& ownRect, int box[4]) const {
    const AffineTransform t = unitToPixel_.concat(nodeToTarget);
    if (t.b != 0 || t.c != 0) return false;
    const float ax = t.a * ownRect.getMinX() + t.tx, bx = t.a * ownRect.getMaxX() + t.tx;
    const float ay = t.d * ownRect.getMinY() + t.ty, by = t.d * ownRect.getMaxY() + t.ty;
    box[0] = std::max(0, int(std::ceil(std::min(ax, bx))));
    box[1] = std::max(0, int(std::ceil(std::min(ay, by))));
    box[2] = std::min(width_, int(std::floor(std::max(ax, bx))));
    box[3] = std::min(height_, int(std::floor(std::max(ay, by))));
    return true;
}

void RenderContext::flushClearAround(const AffineTransform& nodeToTarget, const Rect& ownRect) {
    int box[4];
    if (!clearPending_ || !coveredPixels(nodeToTarget, ownRect, box) || !unclipped()) return;
    flushClearAround(box[0], box[1], box[2], box[3]);
}

void RenderContext::flushClearAround(int x0, int y0, int x1, int y1) {
    ++touches_;
    if (!clearPending_ || cairo_status(cr_) != CAIRO_STATUS_SUCCESS || cairo_get_group_target(cr_) != target_) return;
    // Only the part inside the clip is drawn over.
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr_);
    cairo_restore(cr_);
    const bool one = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1;
    if (one) {
        const cairo_rectangle_t& r = clip->rectangles[0];
        x0 = std::max({x0, 0, int(std::ceil(r.x))});
        y0 = std::max({y0, 0, int(std::ceil(r.y))});
        x1 = std::min({x1, width_, int(std::floor(r.x + r.width))});
        y1 = std::min({y1, height_, int(std::floor(r.y + r.height))});
    }
    cairo_rectangle_list_destroy(clip);
    if (!one || x1 <= x0 || y1 <= y0) return;
    clearPending_ = false;
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_reset_clip(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    cairo_rectangle(cr_, 0, 0, width_, y0);
    cairo_rectangle(cr_, 0, y1, width_, height_ - y1);
    cairo_rectangle(cr_, 0, y0, x0, y1 - y0);
    cairo_rectangle(cr_, x1, y0, width_ - x1, y1 - y0);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

bool RenderContext::fillWholeAsClear(const AffineTransform& nodeToTarget, const Rect& ownRect, const Color4F& color) {
    int box[4];
    if (!clearPending_ || !(color.a >= 1) || cairo_status(cr_) != CAIRO_STATUS_SUCCESS ||
        cairo_get_group_target(cr_) != target_ || !coveredPixels(nodeToTarget, ownRect, box) || box[0] != 0 ||
        box[1] != 0 || box[2] != width_ || box[3] != height_ || !unclipped())
        return false;
    clear(color);
    return true;
}

bool RenderContext::layOverClearedBlack(cairo_surface_t* picture, int x, int y, const Laid& laid,
                                        const std::vector<std::array<int, 4>>* changed) {
    const Color4F& c = clearColor_;
    if (!clearPending_ || c.r != 0 || c.g != 0 || c.b != 0 || !(c.a >= 1) || x != 0 || y != 0 || !picture ||
        cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_width(picture) != width_ || cairo_image_surface_get_height(picture) != height_ ||
        cairo_status(cr_) != CAIRO_STATUS_SUCCESS || cairo_get_group_target(cr_) != target_ ||
        cairo_image_surface_get_format(target_) != CAIRO_FORMAT_ARGB32)
        return false;
    // Nothing may clip the copy.
    if (!unclipped()) return false;
    // The target holding the picture as it stood gets only what changed since.
    const bool held = changed && laid.picture != 0 && held_.picture == laid.picture;
    std::vector<std::array<int, 4>> whole{{0, 0, width_, height_}};
    const std::vector<std::array<int, 4>>& boxes = held ? *changed : whole;
    // Over opaque black a premultiplied pixel keeps its colour and turns opaque.
    cairo_surface_flush(picture);
    cairo_surface_flush(target_);
    const unsigned char* from = cairo_image_surface_get_data(picture);
    unsigned char* to = cairo_image_surface_get_data(target_);
    const int fromStride = cairo_image_surface_get_stride(picture), toStride = cairo_image_surface_get_stride(target_);
    for (const auto& b : boxes) {
        const int x0 = std::max(b[0], 0), y0 = std::max(b[1], 0);
        const int x1 = std::min(b[2], width_), y1 = std::min(b[3], height_);
        for (int row = y0; row < y1; ++row) {
            const auto* src = reinterpret_cast<const uint32_t*>(from + std::size_t(row) * fromStride);
            auto* dst = reinterpret_cast<uint32_t*>(to + std::size_t(row) * toStride);
            int col = x0;
#if defined(__SSE2__)
            const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
            for (; col + 4 <= x1; col += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + col),
                                 _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + col)), opaque));
#endif
            for (; col < x1; ++col) dst[col] = src[col] | 0xFF000000u;
        }
    }
    cairo_surface_mark_dirty(target_);
    clearPending_ = false;
    laid_ = laid;
    laidAt_ = touches_;
    return true;
}

void RenderContext::drawSurface(cairo_surface_t* surface, const Rect& source, const Rect& destination, bool linear,
                                bool repeat, float alpha, const Rect* fill, const Rect* samples) {
    flushClear();
    if (!surface || destination.size.width <= 0 || destination.size.height <= 0 || source.size.width <= 0 ||
        source.size.height <= 0 || (alpha <= 0 && cairo_get_operator(cr_) == CAIRO_OPERATOR_OVER))
        return;
    const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
    // The whole pixels sampled: around the rectangle, or all when tiling.
    int x0 = 0, y0 = 0, x1 = sw, y1 = sh;
    if (!repeat) {
        x0 = std::clamp(int(std::floor(source.getMinX())), 0, sw);
        y0 = std::clamp(int(std::floor(source.getMinY())), 0, sh);
        x1 = std::clamp(int(std::ceil(source.getMaxX())), 0, sw);
        y1 = std::clamp(int(std::ceil(source.getMaxY())), 0, sh);
        if (x1 <= x0 || y1 <= y0) return;
    }
    const double sx = source.size.width / destination.size.width;
    const double sy = source.size.height / destination.size.height;

    // Bilinear sampling is fast and fine down to half size. A picture drawn
    // smaller than that is drawn from a copy reduced by powers of two (stored
    // with the picture) to within half size; only a picture too small to
    // reduce further is filtered properly on every draw. Tiled pictures are
    // never reduced (their copies would not tile). A region of one colour is
    // that colour under any filter: a 1 x 1 picture repeated.
    int level = 0;              // of reduction
    double pixelsPerDevice = 1; // picture pixels (of that level) one target pixel samples
    if (linear) {
        cairo_matrix_t userToDevice;
        cairo_get_matrix(cr_, &userToDevice);
        const double devicePerUser = std::fabs(userToDevice.xx * userToDevice.yy - userToDevice.xy * userToDevice.yx);
        pixelsPerDevice = devicePerUser > 0 ? sx * sy / devicePerUser : 0;
        while (!repeat && pixelsPerDevice > 4 && ((x1 - x0) >> level) > 1 && ((y1 - y0) >> level) > 1) {
            ++level;
            pixelsPerDevice /= 4;
        }
    }
    if (samples && !repeat) {
        // Part of a larger picture (a nine-slice's slice) takes in the
        // picture's pixels around it as far as the filter reaches from a
        // fill up to half a target pixel past its destination, as the whole
        // picture drawn at once would: where it meets its neighbour, each
        // blends into the other instead of ending on its own edge.
        // A reduced copy's blocks lie as in the copy of the whole surface
        // where they can.
        const double reach = std::ceil(0.5 * std::sqrt(std::max(0.0, pixelsPerDevice)) + 0.5);
        const int block = 1 << level, grow = block * int(reach);
        const int limitX = std::max(int(std::floor(samples->getMinX())), 0);
        const int limitY = std::max(int(std::floor(samples->getMinY())), 0);
        if (x0 > limitX) x0 = std::max((x0 - grow) / block * block, limitX);
        if (y0 > limitY) y0 = std::max((y0 - grow) / block * block, limitY);
        x1 = std::min({x1 + grow, int(std::ceil(samples->getMaxX())), sw});
        y1 = std::min({y1 + grow, int(std::ceil(samples->getMaxY())), sh});
    }
    // User space (y up) -> picture pixels (y down), relative to the sampled region.
    cairo_matrix_t m;
    cairo_matrix_init(&m, sx, 0, 0, -sy, source.origin.x - x0 - destination.origin.x * sx,
                      source.origin.y - y0 + destination.getMaxY() * sy);

    cairo_filter_t filter = CAIRO_FILTER_NEAREST;
    cairo_extend_t extend = repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD;
    cairo_surface_t* sampled = surface;
    cairo_surface_t* sub = nullptr;
    cairo_surface_t* colourOf = nullptr;
    double footprint = 1; // picture pixels one target pixel samples, per axis
    if (cairo_surface_t* colour = DerivedSurfaceCache::singleColour(surface, x0, y0, x1 - x0, y1 - y0)) {
        sampled = colourOf = colour;
        extend = CAIRO_EXTEND_REPEAT;
    } else if (linear) {
        if (level > 0) {
            if (cairo_surface_t* reduced = DerivedSurfaceCache::reduced(surface, x0, y0, x1 - x0, y1 - y0, level)) {
                sampled = reduced;
                cairo_matrix_t toLevel;
                cairo_matrix_init_scale(&toLevel, std::ldexp(1.0, -level), std::ldexp(1.0, -level));
                cairo_matrix_multiply(&m, &m, &toLevel);
            } else {
                pixelsPerDevice = 5; // no copy: the proper filter at full size
            }
        }
        filter = pixelsPerDevice > 4 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR;
        if (filter == CAIRO_FILTER_GOOD) footprint = std::sqrt(pixelsPerDevice);
    }
    if (sampled == surface && (x0 != 0 || y0 != 0 || x1 != sw || y1 != sh)) {
        // Sample only inside the region, so nothing outside it bleeds in.
        sub = cairo_surface_create_for_rectangle(surface, x0, y0, x1 - x0, y1 - y0);
        sampled = sub;
    }
    Rect area = fill ? *fill : destination;
    if (!repeat && cairo_get_operator(cr_) == CAIRO_OPERATOR_OVER && sampled != colourOf) {
        // Over normal blending clear pixels change nothing: fill only around
        // the region's ink, grown by what the filter can reach from it.
        int ink[4];
        if (!DerivedSurfaceCache::inkBounds(surface, x0, y0, x1 - x0, y1 - y0, ink)) {
            if (sub) cairo_surface_destroy(sub);
            return;
        }
        if (ink[0] > x0 || ink[1] > y0 || ink[2] < x1 || ink[3] < y1) {
            const double reach = 2 * std::ldexp(1.0, level) + 2 + 3 * footprint;
            const double ix0 = std::max<double>(x0, ink[0] - reach), iy0 = std::max<double>(y0, ink[1] - reach);
            const double ix1 = std::min<double>(x1, ink[2] + reach), iy1 = std::min<double>(y1, ink[3] + reach);
            // Picture pixels (y down) -> user space (y up).
            const double ux0 = destination.origin.x + (ix0 - source.origin.x) / sx;
            const double ux1 = destination.origin.x + (ix1 - source.origin.x) / sx;
            const double uy1 = destination.getMaxY() - (iy0 - source.origin.y) / sy;
            const double uy0 = destination.getMaxY() - (iy1 - source.origin.y) / sy;
            // A side whose ink reaches the region's edge keeps the fill's
            // own edge when the region ends there because the source does
            // (not the stored picture: past its edge the picture is clear):
            // the edge pixels extend past it, and a fill may run past the
            // destination to a pixel edge (a nine-slice's inner edges),
            // where cutting it back would leave a seam.
            const bool keepLeft = ix0 <= x0 && (x0 > 0 || source.getMinX() >= 0);
            const bool keepRight = ix1 >= x1 && (x1 < sw || source.getMaxX() <= sw);
            const bool keepTop = iy0 <= y0 && (y0 > 0 || source.getMinY() >= 0);
            const bool keepBottom = iy1 >= y1 && (y1 < sh || source.getMaxY() <= sh);
            const double ax0 = keepLeft ? area.getMinX() : std::max<double>(area.getMinX(), ux0);
            const double ax1 = keepRight ? area.getMaxX() : std::min<double>(area.getMaxX(), ux1);
            const double ay0 = keepBottom ? area.getMinY() : std::max<double>(area.getMinY(), uy0);
            const double ay1 = keepTop ? area.getMaxY() : std::min<double>(area.getMaxY(), uy1);
            if (!(ax1 > ax0 && ay1 > ay0)) {
                if (sub) cairo_surface_destroy(sub);
                return;
            }
            area = Rect(float(ax0), float(ay0), float(ax1 - ax0), float(ay1 - ay0));
        }
    }
    // A tiled picture stretched: the tiling at this scale is stored as one copy
    // and laid down pixel for pixel.
    cairo_surface_t* tiling = nullptr;
    bool scratchTiling = false;
    if (repeat && filter == CAIRO_FILTER_BILINEAR && sampled == surface) tiling = tilingCopy(surface, m, scratchTiling);
    cairo_pattern_t* pattern = nullptr;
    if (tiling) {
        pattern = cairo_pattern_create_for_surface(tiling);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        if (scratchTiling) cairo_surface_destroy(tiling); // the pattern holds it
    }
    if (sampled == colourOf && alpha >= 1) {
        // An opaque colour fills as a plain colour (exact: its channels are
        // whole levels), which cairo paints far faster than a picture.
        cairo_surface_flush(colourOf);
        const uint32_t pixel = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(colourOf));
        if ((pixel >> 24) == 0xFF)
            pattern = cairo_pattern_create_rgb(((pixel >> 16) & 0xFF) / 255.0, ((pixel >> 8) & 0xFF) / 255.0,
                                               (pixel & 0xFF) / 255.0);
    }
    if (!pattern) {
        pattern = cairo_pattern_create_for_surface(sampled);
        cairo_pattern_set_extend(pattern, extend);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_filter(pattern, filter);
    }

    // A picture drawn over a megapixel or more (a plan zoomed or panned) is
    // laid by AffineBlit, never copied: a copy would be painted at each
    // place it pans to and seldom laid again.
    const bool wholePicture = source.origin.x == 0 && source.origin.y == 0 && source.size.width == sw &&
                              source.size.height == sh && x0 == 0 && y0 == 0 && x1 == sw && y1 == sh;
    if (wholePicture && !repeat && !fill && !samples && !sub && !tiling && sampled != colourOf && alpha >= 1 &&
        filter == CAIRO_FILTER_BILINEAR && cairo_get_operator(cr_) == CAIRO_OPERATOR_OVER &&
        area.origin == destination.origin && area.size == destination.size &&
        blitsPicture(sampled, m, pattern, destination)) {
        cairo_pattern_destroy(pattern);
        return;
    }
    const int sampledRegion[5] = {x0, y0, x1, y1, level};
    if (drawCopy(surface, sampledRegion, pattern, m, filter, repeat, area, alpha)) {
        cairo_pattern_destroy(pattern);
        if (sub) cairo_surface_destroy(sub);
        return;
    }
    cairo_save(cr_);
    cairo_set_source(cr_, pattern);
    fillWithAlpha(cr_, area.origin.x, area.origin.y, area.size.width, area.size.height, alpha);
    cairo_restore(cr_);
    cairo_pattern_destroy(pattern);
    if (sub) cairo_surface_destroy(sub);
}

bool RenderContext::blitsPicture(cairo_surface_t* picture, const cairo_matrix_t& userToPicture,
                                 cairo_pattern_t* pattern, const Rect& destination) {
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr_, &toDevice);
    if (toDevice.xy != 0 || toDevice.yx != 0 || cairo_status(cr_) != CAIRO_STATUS_SUCCESS ||
        cairo_get_group_target(cr_) != target_)
        return false;
    // The destination on the target (device pixels).
    const double ax = toDevice.xx * destination.getMinX() + toDevice.x0;
    const double bx = toDevice.xx * destination.getMaxX() + toDevice.x0;
    const double ay = toDevice.yy * destination.getMinY() + toDevice.y0;
    const double by = toDevice.yy * destination.getMaxY() + toDevice.y0;
    const double dx0 = std::min(ax, bx), dx1 = std::max(ax, bx), dy0 = std::min(ay, by), dy1 = std::max(ay, by);
    if (!((dx1 - dx0) * (dy1 - dy0) >= BLITTED_DRAWING_AREA)) return false;
    // The whole pixels the clip covers entirely: cairo gives the box of
    // whole pixels around it; each of its edges is on that box when the clip
    // cut to the box, brought in by a pixel on the other sides, is a region
    // of one rectangle (how cairo tells that a clip covers whole pixels).
    // The whole pixels found are checked the same way, so a clip that is not
    // one rectangle blits nothing.
    double ex0, ey0, ex1, ey1;
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_clip_extents(cr_, &ex0, &ey0, &ex1, &ey1);
    cairo_restore(cr_);
    const int cx0 = int(std::floor(ex0)), cy0 = int(std::floor(ey0));
    const int cx1 = int(std::ceil(ex1)), cy1 = int(std::ceil(ey1));
    const auto oneRectangle = [&](int x0, int y0, int x1, int y1) {
        if (x1 <= x0 || y1 <= y0) return false;
        cairo_save(cr_);
        cairo_identity_matrix(cr_);
        cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
        cairo_clip(cr_);
        cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr_);
        const bool one = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1 &&
                         clip->rectangles[0].x == x0 && clip->rectangles[0].y == y0 &&
                         clip->rectangles[0].width == x1 - x0 && clip->rectangles[0].height == y1 - y0;
        cairo_rectangle_list_destroy(clip);
        cairo_restore(cr_);
        return one;
    };
    int kx0 = cx0, ky0 = cy0, kx1 = cx1, ky1 = cy1; // covered entirely
    if (!oneRectangle(cx0, cy0, cx1, cy1)) {
        if (!oneRectangle(cx0, cy0 + 1, cx1 - 1, cy1 - 1)) ++kx0;
        if (!oneRectangle(cx0 + 1, cy0 + 1, cx1, cy1 - 1)) --kx1;
        if (!oneRectangle(cx0 + 1, cy0, cx1 - 1, cy1 - 1)) ++ky0;
        if (!oneRectangle(cx0 + 1, cy0 + 1, cx1 - 1, cy1)) --ky1;
    }
    // Picture pixels -> target pixels.
    cairo_matrix_t pictureToDevice = userToPicture;
    if (cairo_matrix_invert(&pictureToDevice) != CAIRO_STATUS_SUCCESS) return false;
    cairo_matrix_multiply(&pictureToDevice, &pictureToDevice, &toDevice);
    // The target pixels whose centres sample only pixels inside the picture
    // (its pixel centres' box), where the edge's padding plays no part.
    const int pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
    const double ux0 = pictureToDevice.xx * 0.5 + pictureToDevice.x0;
    const double ux1 = pictureToDevice.xx * (pw - 0.5) + pictureToDevice.x0;
    const double uy0 = pictureToDevice.yy * 0.5 + pictureToDevice.y0;
    const double uy1 = pictureToDevice.yy * (ph - 0.5) + pictureToDevice.y0;
    // Within a millionth of a pixel of the edge counts as outside.
    constexpr double EDGE = 1e-6;
    // The inner whole pixels: covered entirely by the destination and the
    // clip, inside the target, sampling only inside the picture.
    const int ix0 = std::max({int(std::ceil(dx0)), kx0, 0, int(std::ceil(std::min(ux0, ux1) - 0.5 + EDGE))});
    const int iy0 = std::max({int(std::ceil(dy0)), ky0, 0, int(std::ceil(std::min(uy0, uy1) - 0.5 + EDGE))});
    const int ix1 = std::min({int(std::floor(dx1)), kx1, width_, int(std::floor(std::max(ux0, ux1) - 0.5 - EDGE)) + 1});
    const int iy1 =
        std::min({int(std::floor(dy1)), ky1, height_, int(std::floor(std::max(uy0, uy1) - 0.5 - EDGE)) + 1});
    if (ix1 <= ix0 || iy1 <= iy0 || !oneRectangle(ix0, iy0, ix1, iy1)) return false;
    if (!AffineBlit::over(target_, AffineBlit::Area{ix0, iy0, ix1, iy1}, picture, pictureToDevice)) return false;
    // Around the inner pixels (the destination's and the clip's edges, and
    // the picture's padded edge) cairo draws, a band of whole pixels at a
    // time, each under a clip of it alone.
    const int ox0 = std::max(int(std::floor(dx0)), cx0), oy0 = std::max(int(std::floor(dy0)), cy0);
    const int ox1 = std::min(int(std::ceil(dx1)), cx1), oy1 = std::min(int(std::ceil(dy1)), cy1);
    const int bands[4][4] = {{ox0, oy0, ox1, iy0}, {ox0, iy1, ox1, oy1}, {ox0, iy0, ix0, iy1}, {ix1, iy0, ox1, iy1}};
    for (const auto& b : bands) {
        if (b[2] <= b[0] || b[3] <= b[1]) continue;
        cairo_save(cr_);
        cairo_identity_matrix(cr_);
        cairo_rectangle(cr_, b[0], b[1], b[2] - b[0], b[3] - b[1]);
        cairo_clip(cr_);
        cairo_set_matrix(cr_, &toDevice);
        cairo_set_source(cr_, pattern);
        cairo_rectangle(cr_, destination.origin.x, destination.origin.y, destination.size.width,
                        destination.size.height);
        cairo_fill(cr_);
        cairo_restore(cr_);
    }
    return true;
}

bool RenderContext::drawCopy(cairo_surface_t* surface, const int sampled[5], cairo_pattern_t* pattern,
                             const cairo_matrix_t& patternMatrix, int filter, bool repeat, const Rect& area,
                             float alpha) {
    // Only large, stretched drawings with normal blending on an unturned target.
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr_, &toDevice);
    if (!drawsCopies_ || Renderer::drawsDirectly() || filter != CAIRO_FILTER_BILINEAR || repeat ||
        cairo_get_operator(cr_) != CAIRO_OPERATOR_OVER || toDevice.xy != 0 || toDevice.yx != 0)
        return false;
    double bx0, by0, bx1, by1;
    if (!copyBox(toDevice, area, bx0, by0, bx1, by1)) return false;
    // Everything that fixes the pixels drawn.
    const cairo_antialias_t antialias = cairo_get_antialias(cr_);
    const std::vector<double> key = {
        patternMatrix.xx,   patternMatrix.yx,   patternMatrix.xy,   patternMatrix.yy,
        patternMatrix.x0,   patternMatrix.y0,   toDevice.xx,        toDevice.yy,
        toDevice.x0,        toDevice.y0,        area.origin.x,      area.origin.y,
        area.size.width,    area.size.height,   double(antialias),  double(cairo_pattern_get_extend(pattern)),
        double(sampled[0]), double(sampled[1]), double(sampled[2]), double(sampled[3]),
        double(sampled[4])};
    bool opaque = false;
    // The copy covers the whole drawing, or for a drawing mostly clipped away
    // that has no stored copy, only the part inside (drawn unclipped: a clip
    // can round a sampled pixel differently by a level).
    double cx0 = bx0, cy0 = by0;
    auto paint = [&](cairo_t* cr) {
        cairo_translate(cr, -cx0, -cy0);
        cairo_transform(cr, &toDevice);
        cairo_set_antialias(cr, antialias);
        cairo_set_source(cr, pattern);
        cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, area.size.height);
        cairo_fill(cr);
    };
    const double box[4] = {bx0, by0, bx1, by1};
    double visible[4];
    if (mostlyClipped(box, visible)) {
        if (cairo_surface_t* copy = DerivedSurfaceCache::existingCopy(surface, key, &opaque)) {
            pasteCopy(copy, bx0, by0, opaque, alpha);
            return true;
        }
        if (visible[2] <= visible[0] || visible[3] <= visible[1]) return true; // none of it shows
        bool scratch = false;
        cairo_surface_t* part = partCopy(surface, key, box, visible, paint, cx0, cy0, &opaque, &scratch);
        if (!part) return false;
        pasteCopy(part, cx0, cy0, opaque, alpha);
        if (scratch) cairo_surface_destroy(part);
        return true;
    }
    cairo_surface_t* copy = DerivedSurfaceCache::drawn(surface, key, int(bx1 - bx0), int(by1 - by0), paint, &opaque);
    if (!copy) return false;
    pasteCopy(copy, bx0, by0, opaque, alpha);
    return true;
}

cairo_surface_t* RenderContext::tilingCopy(cairo_surface_t* surface, cairo_matrix_t& patternMatrix, bool& scratch) {
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr_, &toDevice);
    cairo_matrix_t deviceToUser = toDevice;
    if (!drawsCopies_ || Renderer::drawsDirectly() || toDevice.xy != 0 || toDevice.yx != 0 ||
        cairo_matrix_invert(&deviceToUser) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cairo_matrix_t toPicture; // device pixels -> picture pixels
    cairo_matrix_multiply(&toPicture, &deviceToUser, &patternMatrix);
    if (toPicture.xy != 0 || toPicture.yx != 0 || !(toPicture.xx > 0) || !(toPicture.yy > 0)) return nullptr;
    // The tiling repeats after whole pixels: the fewest tiles whose span in
    // target pixels is whole, but for the noise of transforms kept in floats
    // (a few parts in a million).
    auto period = [](double tilePixels, int& tiles) {
        for (tiles = 1; tiles <= MAX_TILES_COPIED; ++tiles) {
            const double span = tiles * tilePixels, whole = std::round(span);
            if (std::fabs(span - whole) <= 1e-3 + 2e-5 * span && whole >= 1 && whole <= MAX_TILING_SIDE)
                return int(whole);
        }
        return 0;
    };
    const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
    int tilesX = 0, tilesY = 0;
    const int wx = period(sw / toPicture.xx, tilesX), wy = period(sh / toPicture.yy, tilesY);
    if (wx == 0 || wy == 0) return nullptr;
    // The period is drawn at the exact scale that makes it whole, and laid
    // down with the picture's corner on a whole pixel: the tiling moves with
    // its node by whole pixels (it lags by under half a pixel at most).
    const double kx = double(tilesX) * sw / wx, ky = double(tilesY) * sh / wy;
    const double ox = std::round(-toPicture.x0 / toPicture.xx), oy = std::round(-toPicture.y0 / toPicture.yy);
    cairo_surface_t* copy = copyOrScratch(
        surface, {2, kx, ky, double(wx), double(wy)}, wx, wy,
        [&](cairo_t* cr) {
            cairo_pattern_t* tiles = cairo_pattern_create_for_surface(surface);
            cairo_matrix_t scale;
            cairo_matrix_init_scale(&scale, kx, ky);
            cairo_pattern_set_matrix(tiles, &scale);
            cairo_pattern_set_extend(tiles, CAIRO_EXTEND_REPEAT);
            cairo_pattern_set_filter(tiles, CAIRO_FILTER_BILINEAR);
            cairo_set_source(cr, tiles);
            cairo_paint(cr);
            cairo_pattern_destroy(tiles);
        },
        nullptr, &scratch);
    if (!copy) return nullptr;
    // User space -> the copy's pixels: its corner on (ox, oy).
    cairo_matrix_t shift;
    cairo_matrix_init_translate(&shift, -ox, -oy);
    cairo_matrix_multiply(&patternMatrix, &toDevice, &shift);
    return copy;
}

bool RenderContext::mostlyClipped(const double box[4], double visible[4]) const {
    double inside = 0;
    double v[4] = {box[2], box[3], box[0], box[1]}; // empty
    auto take = [&](double x0, double y0, double x1, double y1) {
        x0 = std::max({x0, box[0], 0.0});
        y0 = std::max({y0, box[1], 0.0});
        x1 = std::min({x1, box[2], double(width_)});
        y1 = std::min({y1, box[3], double(height_)});
        if (x1 <= x0 || y1 <= y0) return;
        inside += (x1 - x0) * (y1 - y0);
        v[0] = std::min(v[0], x0);
        v[1] = std::min(v[1], y0);
        v[2] = std::max(v[2], x1);
        v[3] = std::max(v[3], y1);
    };
    // The clip's rectangles in target pixels (none kept as rectangles: the target).
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr_);
    cairo_restore(cr_);
    if (clip->status == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < clip->num_rectangles; ++i) {
            const cairo_rectangle_t& r = clip->rectangles[i];
            take(r.x, r.y, r.x + r.width, r.y + r.height);
        }
    } else {
        take(0, 0, width_, height_);
    }
    cairo_rectangle_list_destroy(clip);
    // Measured against its part on the target: a drawing running off the
    // target unclipped is kept whole as before. One larger than the whole
    // target (a picture zoomed past it) is measured whole: a copy of all of
    // it would hold many screens of pixels to lay one.
    const double whole = (box[2] - box[0]) * (box[3] - box[1]);
    const double onTarget = std::max(0.0, std::min(box[2], double(width_)) - std::max(box[0], 0.0)) *
                            std::max(0.0, std::min(box[3], double(height_)) - std::max(box[1], 0.0));
    if (2 * inside >= (whole > double(width_) * double(height_) ? whole : onTarget)) return false;
    visible[0] = std::floor(v[0]);
    visible[1] = std::floor(v[1]);
    visible[2] = std::ceil(v[2]);
    visible[3] = std::ceil(v[3]);
    return true;
}

void RenderContext::pasteCopy(cairo_surface_t* copy, double x, double y, bool opaque, float alpha, const Rect* hole) {
    flushClear();
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    // An opaque copy over normal blending replaces what lies beneath: copied as it is.
    if (opaque && alpha >= 1) cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr_, copy, x, y);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr_, x, y, cairo_image_surface_get_width(copy), cairo_image_surface_get_height(copy));
    if (hole) {
        cairo_rectangle(cr_, hole->origin.x, hole->origin.y, hole->size.width, hole->size.height);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    }
    if (alpha >= 1) {
        cairo_fill(cr_);
    } else {
        cairo_clip(cr_);
        cairo_paint_with_alpha(cr_, alpha);
    }
    cairo_restore(cr_);
}

bool RenderContext::drawThroughCopy(cairo_surface_t* owner, std::vector<double> key, const Rect& bounds,
                                    const std::function<void(RenderContext&)>& draw, const Rect* hole) {
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr_, &toDevice);
    if (!drawsCopies_ || Renderer::drawsDirectly() || !owner || cairo_get_operator(cr_) != CAIRO_OPERATOR_OVER ||
        toDevice.xy != 0 || toDevice.yx != 0)
        return false;
    double bx0, by0, bx1, by1;
    if (!copyBox(toDevice, bounds, bx0, by0, bx1, by1, COPIED_GROUP_AREA) ||
        (bx1 - bx0) * (by1 - by0) > COPIED_GROUP_MAX_AREA)
        return false;
    // The copy's pixels follow from the scale and the phase of the drawing
    // against the pixel grid, not from where it lands.
    const cairo_antialias_t antialias = cairo_get_antialias(cr_);
    key.insert(key.end(), {toDevice.xx, toDevice.yy, toDevice.x0 - bx0, toDevice.y0 - by0, double(antialias),
                           bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height});
    bool opaque = false;
    bool scratch = false;
    // The copy covers the whole drawing, or for a drawing mostly clipped away
    // that has no stored copy, only the part inside, drawn at the same phase
    // (the same pixels there).
    double cx0 = bx0, cy0 = by0, cx1 = bx1, cy1 = by1;
    auto paint = [&](cairo_t* cr) {
        RenderContext inner(cairo_get_target(cr), unitToPixel_);
        inner.setDrawsCopies(false);
        cairo_matrix_t shifted = toDevice;
        shifted.x0 -= cx0;
        shifted.y0 -= cy0;
        cairo_set_matrix(inner.cr_, &shifted);
        cairo_set_antialias(inner.cr_, antialias);
        draw(inner);
    };
    cairo_surface_t* copy = nullptr;
    const double box[4] = {bx0, by0, bx1, by1};
    double visible[4];
    if (mostlyClipped(box, visible) && !(copy = DerivedSurfaceCache::existingCopy(owner, key, &opaque))) {
        if (visible[2] <= visible[0] || visible[3] <= visible[1]) return true; // none of it shows
        copy = partCopy(owner, key, box, visible, paint, cx0, cy0, &opaque, &scratch);
        cx1 = visible[2];
        cy1 = visible[3];
    } else if (!copy) {
        copy = copyOrScratch(owner, key, int(bx1 - bx0), int(by1 - by0), paint, &opaque, &scratch);
    }
    if (!copy) return false;
    if (!hole) {
        pasteCopy(copy, cx0, cy0, opaque, 1);
        if (scratch) cairo_surface_destroy(copy);
        return true;
    }
    // The hole's edges lie on pixel edges: rounding only drops float noise.
    const double hx0 = std::round(toDevice.xx * hole->getMinX() + toDevice.x0);
    const double hx1 = std::round(toDevice.xx * hole->getMaxX() + toDevice.x0);
    const double hy0 = std::round(toDevice.yy * hole->getMinY() + toDevice.y0);
    const double hy1 = std::round(toDevice.yy * hole->getMaxY() + toDevice.y0);
    const double x0 = std::clamp(std::min(hx0, hx1), cx0, cx1), x1 = std::clamp(std::max(hx0, hx1), cx0, cx1);
    const double y0 = std::clamp(std::min(hy0, hy1), cy0, cy1), y1 = std::clamp(std::max(hy0, hy1), cy0, cy1);
    const Rect pixels(float(x0), float(y0), float(x1 - x0), float(y1 - y0));
    pasteCopy(copy, cx0, cy0, false, 1, x1 > x0 && y1 > y0 ? &pixels : nullptr);
    if (scratch) cairo_surface_destroy(copy);
    return true;
}

void RenderContext::joinOverlapping(std::vector<std::array<int, 4>>& boxes, std::size_t most) {
    auto around = [](const std::array<int, 4>& a, const std::array<int, 4>& b) {
        return std::array<int, 4>{std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]),
                                  std::max(a[3], b[3])};
    };
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const auto& b) { return b[2] <= b[0] || b[3] <= b[1]; }),
                boxes.end());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const auto& a = boxes[i];
            const auto& b = boxes[j];
            if (a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]) {
                // The joined box may meet boxes seen before: start again.
                boxes[i] = around(a, b);
                boxes.erase(boxes.begin() + std::ptrdiff_t(j));
                i = std::size_t(-1);
                break;
            }
        }
    }
    if (boxes.size() > most && !boxes.empty()) {
        std::array<int, 4> all = boxes.front();
        for (const auto& b : boxes) all = around(all, b);
        boxes.assign(1, all);
    }
}

void RenderContext::push() { stack().push_back(this); }

void RenderContext::pop() {
    auto& s = stack();
    auto it = std::find(s.rbegin(), s.rend(), this);
    if (it != s.rend()) s.erase(std::next(it).base());
}

RenderContext* RenderContext::current() {
    auto& s = stack();
    return s.empty() ? nullptr : s.back();
}

} // namespace engine
