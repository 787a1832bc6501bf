#include "engine/RenderContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

std::vector<RenderContext*>& stack() {
    static std::vector<RenderContext*> contexts;
    return contexts;
}

cairo_user_data_key_t kStillKey;
cairo_user_data_key_t kReducedKey;
constexpr int kMaxLevels = 12;

// The halved copies of a still picture, level 1 first.
struct Reduced {
    std::vector<cairo_surface_t*> levels;
    ~Reduced() {
        for (cairo_surface_t* s : levels) cairo_surface_destroy(s);
    }
};

cairo_surface_t* halve(cairo_surface_t* from) {
    const int w = cairo_image_surface_get_width(from), h = cairo_image_surface_get_height(from);
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    cairo_surface_t* to = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nw, nh);
    cairo_t* cr = cairo_create(to);
    cairo_scale(cr, double(nw) / w, double(nh) / h);
    cairo_set_source_surface(cr, from, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(to);
    return to;
}

// Level k (>= 1) of a still picture, made on first use.
cairo_surface_t* reducedLevel(cairo_surface_t* surface, int level) {
    auto* reduced = static_cast<Reduced*>(cairo_surface_get_user_data(surface, &kReducedKey));
    if (!reduced) {
        reduced = new Reduced();
        cairo_surface_set_user_data(surface, &kReducedKey, reduced,
                                    [](void* data) { delete static_cast<Reduced*>(data); });
    }
    while (static_cast<int>(reduced->levels.size()) < level) {
        cairo_surface_t* from = reduced->levels.empty() ? surface : reduced->levels.back();
        reduced->levels.push_back(halve(from));
    }
    return reduced->levels[static_cast<std::size_t>(level - 1)];
}

} // namespace

void RenderContext::markStill(cairo_surface_t* surface) {
    if (surface) cairo_surface_set_user_data(surface, &kStillKey, &kStillKey, nullptr);
}

RenderContext::RenderContext(cairo_surface_t* target, const AffineTransform& unitToPixel)
    : target_(target),
      cr_(cairo_create(target)),
      width_(cairo_image_surface_get_width(target)),
      height_(cairo_image_surface_get_height(target)),
      unitToPixel_(unitToPixel) {}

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
    Rect src = source;
    // A still picture drawn at a quarter of its pixels or fewer: sample the
    // reduced copy that still has at least one pixel per device pixel.
    if (linear && !repeat && cairo_surface_get_user_data(surface, &kStillKey)) {
        cairo_matrix_t userToDevice;
        cairo_get_matrix(cr_, &userToDevice);
        const double devicePerUser = std::fabs(userToDevice.xx * userToDevice.yy - userToDevice.xy * userToDevice.yx);
        const double ppd = devicePerUser > 0 ? (src.size.width / destination.size.width) *
                                                   (src.size.height / destination.size.height) / devicePerUser
                                             : 0;
        int level = 0;
        for (double density = ppd; density >= 4 && level < kMaxLevels; density /= 4) ++level;
        const int w0 = cairo_image_surface_get_width(surface), h0 = cairo_image_surface_get_height(surface);
        while (level > 0 && ((w0 >> level) < 1 || (h0 >> level) < 1)) --level;
        if (level > 0) {
            cairo_surface_t* reduced = reducedLevel(surface, level);
            const double fx = double(cairo_image_surface_get_width(reduced)) / w0;
            const double fy = double(cairo_image_surface_get_height(reduced)) / h0;
            src = Rect(float(src.origin.x * fx), float(src.origin.y * fy), float(src.size.width * fx),
                       float(src.size.height * fy));
            surface = reduced;
        }
    }
    const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
    double ox = src.origin.x, oy = src.origin.y;
    cairo_surface_t* sub = nullptr;
    if (!repeat) {
        // Sample only inside the rectangle (whole pixels around it).
        int x0 = std::clamp(int(std::floor(src.getMinX())), 0, sw);
        int y0 = std::clamp(int(std::floor(src.getMinY())), 0, sh);
        int x1 = std::clamp(int(std::ceil(src.getMaxX())), 0, sw);
        int y1 = std::clamp(int(std::ceil(src.getMaxY())), 0, sh);
        if (x1 <= x0 || y1 <= y0) return;
        if (x0 != 0 || y0 != 0 || x1 != sw || y1 != sh) {
            sub = cairo_surface_create_for_rectangle(surface, x0, y0, x1 - x0, y1 - y0);
            ox -= x0;
            oy -= y0;
        }
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(sub ? sub : surface);
    cairo_pattern_set_extend(pattern, repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    // User space (y up) -> picture pixels (y down).
    const double sx = src.size.width / destination.size.width;
    const double sy = src.size.height / destination.size.height;
    cairo_matrix_t m;
    cairo_matrix_init(&m, sx, 0, 0, -sy, ox - destination.origin.x * sx, oy + destination.getMaxY() * sy);
    cairo_pattern_set_matrix(pattern, &m);
    // Bilinear sampling is fast and fine down to half size; a picture drawn
    // smaller than that (a large photo as a thumbnail) is filtered properly.
    cairo_filter_t filter = CAIRO_FILTER_NEAREST;
    if (linear) {
        cairo_matrix_t userToDevice;
        cairo_get_matrix(cr_, &userToDevice);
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
