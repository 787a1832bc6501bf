#include "engine/Scale9Sprite.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/CreateWith.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/render/DerivedSurfaceCache.h"
#include "engine/render/DrawSignature.h"
#include "engine/render/RenderContext.h"

namespace engine {

namespace {

// Steps per pixel an unturned panel's place snaps to.
constexpr double PHASE_STEPS = 16;

// The step a place snaps to: the one below, up to 4/7 of the way to the
// next. Places are mostly whole multiples of a power of two's fraction (or of
// fifths) of a pixel, with float noise: snapping them at halfway would send
// the same place to either side of a tie from one drawing to the next.
double snapPlace(double v) { return std::floor(v * PHASE_STEPS + 3.0 / 7) / PHASE_STEPS; }

// Whether the whole pixels under a source rectangle of the surface are all one colour.
bool isOneColour(cairo_surface_t* surface, const Rect& source) {
    const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
    const int x0 = std::clamp(int(std::floor(source.getMinX())), 0, sw);
    const int y0 = std::clamp(int(std::floor(source.getMinY())), 0, sh);
    const int x1 = std::clamp(int(std::ceil(source.getMaxX())), 0, sw);
    const int y1 = std::clamp(int(std::ceil(source.getMaxY())), 0, sh);
    return DerivedSurfaceCache::singleColour(surface, x0, y0, x1 - x0, y1 - y0) != nullptr;
}

} // namespace

Scale9Sprite* Scale9Sprite::create() { return createAutoreleased<Scale9Sprite>(); }

Scale9Sprite* Scale9Sprite::create(const std::string& filename) {
    return createWith<Scale9Sprite>([&](Scale9Sprite& s) {
        Texture2D* t = TextureCache::getInstance().addImage(filename);
        if (!t) return false;
        Size size = t->getContentSize();
        return s.initWithFile(filename, Rect(0, 0, size.width, size.height), Rect::zero());
    });
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& rect) {
    return createWith<Scale9Sprite>([&](Scale9Sprite& s) { return s.initWithFile(filename, rect, Rect::zero()); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& rect, const Rect& capInsets) {
    return createWith<Scale9Sprite>([&](Scale9Sprite& s) { return s.initWithFile(filename, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return createWith<Scale9Sprite>([&](Scale9Sprite& s) { return s.initWithSpriteFrame(frame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name), capInsets);
}

bool Scale9Sprite::init() { return Sprite::init(); }

bool Scale9Sprite::initWithFile(const std::string& filename, const Rect& rect, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    if (!texture || !initWithTexture(texture, rect)) return false;
    capInsets_ = capInsets;
    return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !initWithTexture(frame->getTexture(), frame->getRect())) return false;
    capInsets_ = capInsets;
    return true;
}

void Scale9Sprite::setTextureRect(const Rect& rect) {
    const Size size = getContentSize();
    Sprite::setTextureRect(rect);
    if (size.width > 0 || size.height > 0) setContentSize(size);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) { Sprite::setSpriteFrame(frame); }

float Scale9Sprite::getInsetLeft() const {
    return capInsets_.size == Size::zero() && capInsets_.origin == Vec2::zero() ? rect_.size.width / 3
                                                                                : capInsets_.origin.x;
}

float Scale9Sprite::getInsetTop() const {
    return capInsets_.size == Size::zero() && capInsets_.origin == Vec2::zero() ? rect_.size.height / 3
                                                                                : capInsets_.origin.y;
}

float Scale9Sprite::getInsetRight() const {
    if (capInsets_.size == Size::zero() && capInsets_.origin == Vec2::zero()) return rect_.size.width / 3;
    return rect_.size.width - capInsets_.getMaxX();
}

float Scale9Sprite::getInsetBottom() const {
    if (capInsets_.size == Size::zero() && capInsets_.origin == Vec2::zero()) return rect_.size.height / 3;
    return rect_.size.height - capInsets_.getMaxY();
}

void Scale9Sprite::setInsets(float left, float top, float right, float bottom) {
    capInsets_ = Rect(left, top, rect_.size.width - left - right, rect_.size.height - top - bottom);
}

void Scale9Sprite::setInsetLeft(float v) { setInsets(v, getInsetTop(), getInsetRight(), getInsetBottom()); }
void Scale9Sprite::setInsetTop(float v) { setInsets(getInsetLeft(), v, getInsetRight(), getInsetBottom()); }
void Scale9Sprite::setInsetRight(float v) { setInsets(getInsetLeft(), getInsetTop(), v, getInsetBottom()); }
void Scale9Sprite::setInsetBottom(float v) { setInsets(getInsetLeft(), getInsetTop(), getInsetRight(), v); }

Scale9Sprite::Panel Scale9Sprite::panel() const {
    return Panel{look(),
                 rect_.size,
                 std::max(0.0f, getInsetLeft()),
                 std::max(0.0f, getInsetTop()),
                 std::max(0.0f, getInsetRight()),
                 std::max(0.0f, getInsetBottom()),
                 scale9Enabled_ && texture_};
}

std::vector<double> Scale9Sprite::copyKey(const Panel& p, const Vec2& at) {
    return {1,
            at.x,
            at.y,
            p.look.pixels.size.width,
            p.look.pixels.size.height,
            p.left,
            p.picture.width - p.right,
            p.top,
            p.picture.height - p.bottom,
            p.picture.width,
            p.picture.height,
            double(p.look.linear)};
}

Node::DrawState Scale9Sprite::appendDrawState(DrawSignature& sig) const {
    const Panel p = panel();
    if (p.look.size.width <= 0 || p.look.size.height <= 0) return DrawState::NOTHING;
    sig.addObject(texture_);
    sig.add(p);
    return DrawState::DESCRIBED;
}

void Scale9Sprite::draw(RenderContext& ctx) {
    const Panel p = panel();
    if (!p.sliced) {
        Sprite::draw(ctx);
        return;
    }
    const Size size = p.look.size;
    if (size.width <= 0 || size.height <= 0 || p.picture.width <= 0 || p.picture.height <= 0) return;

    // Source slices in points within the picture rectangle (top-left origin).
    float left = p.left, right = p.right, top = p.top, bottom = p.bottom;
    const float srcX[4] = {0, left, p.picture.width - right, p.picture.width};
    const float srcY[4] = {0, top, p.picture.height - bottom, p.picture.height};
    // Destination slices: corners keep their size unless the whole is smaller.
    if (left + right > size.width) {
        float f = size.width / (left + right);
        left *= f;
        right *= f;
    }
    if (top + bottom > size.height) {
        float f = size.height / (top + bottom);
        top *= f;
        bottom *= f;
    }
    const float dstX[4] = {0, left, size.width - right, size.width};
    // Rows from the top of the picture, so from the top of the node (y up).
    const float dstY[4] = {size.height, size.height - top, bottom, 0};

    const Rect& pixels = p.look.pixels;
    const float fx = pixels.size.width / p.picture.width, fy = pixels.size.height / p.picture.height;
    Rect tinted = pixels;
    cairo_surface_t* surface = tintedSurface(tinted);
    const Vec2 base = tinted.origin;

    ctx.useTransform(getDrawTransform());
    ctx.setBlending(p.look.blend);
    cairo_t* cr = ctx.getCairo();
    const float alpha = p.look.opacity / 255.0f;
    const bool linear = p.look.linear;
    // Draws the slices (all, the eight around the middle, or the middle):
    // source pixels mapped onto its destination, painting the fill rectangle
    // from fillX / fillY (same layout as dstX / dstY).
    enum Slices { ALL, AROUND, MIDDLE };
    // Whether columns (rows) a and b both exist, are drawn at the same scale
    // and are not empty.
    auto sameScale = [](const float* src, const float* dst, int a, int b) {
        if (a < 0 || b > 2) return false;
        const float sa = src[a + 1] - src[a], sb = src[b + 1] - src[b];
        const float da = std::fabs(dst[a + 1] - dst[a]), db = std::fabs(dst[b + 1] - dst[b]);
        return sa > 0 && sb > 0 && std::fabs(da / sa - db / sb) <= 1e-4f * std::max(da / sa, db / sb);
    };
    auto sameScaleX = [&](int a, int b) { return sameScale(srcX, dstX, a, b); };
    auto sameScaleY = [&](int a, int b) { return sameScale(srcY, dstY, a, b); };
    auto drawSlices = [&](RenderContext& into, const float* fillX, const float* fillY, float sliceAlpha, Slices which) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (which != ALL && (row == 1 && col == 1) != (which == MIDDLE)) continue;
                const float sw = srcX[col + 1] - srcX[col], sh = srcY[row + 1] - srcY[row];
                const float dw = dstX[col + 1] - dstX[col], dh = dstY[row] - dstY[row + 1];
                const float fw = fillX[col + 1] - fillX[col], fh = fillY[row] - fillY[row + 1];
                if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || fw <= 0 || fh <= 0) continue;
                const Rect source(base.x + srcX[col] * fx, base.y + srcY[row] * fy, sw * fx, sh * fy);
                const Rect destination(dstX[col], dstY[row + 1], dw, dh);
                const Rect fill(fillX[col], fillY[row + 1], fw, fh);
                // Towards a neighbour drawn at the same scale the slice
                // samples on into it, as the picture drawn whole would; a
                // stretched neighbour's pixels stay out.
                const float sx0 = sameScaleX(col - 1, col) ? srcX[col - 1] : srcX[col];
                const float sx1 = sameScaleX(col, col + 1) ? srcX[col + 2] : srcX[col + 1];
                const float sy0 = sameScaleY(row - 1, row) ? srcY[row - 1] : srcY[row];
                const float sy1 = sameScaleY(row, row + 1) ? srcY[row + 2] : srcY[row + 1];
                const Rect samples(base.x + sx0 * fx, base.y + sy0 * fy, (sx1 - sx0) * fx, (sy1 - sy0) * fy);
                into.drawSurface(surface, source, destination, linear, false, sliceAlpha, &fill, &samples);
            }
        }
    };

    cairo_matrix_t device;
    cairo_get_matrix(cr, &device);
    if (device.xy == 0 && device.yx == 0 && device.xx != 0 && device.yy != 0) {
        // Axis-aligned: the panel's place snaps to a sixteenth of a pixel.
        // Scrolled positions carry rounding noise far below that, so the same
        // panel keeps the same phase against the pixel grid from frame to
        // frame and row to row, and is drawn from one drawn copy.
        device.x0 = snapPlace(device.x0);
        device.y0 = snapPlace(device.y0);
        cairo_set_matrix(cr, &device);
        // The inner slice edges move to the nearest pixel edge
        // (a pixel goes to the slice that holds its centre), so each pixel is
        // painted by exactly one slice, straight onto the target, and the
        // opacity applies once per pixel as if the whole were one picture.
        // The outer edges stay where they are, antialiased.
        auto snap = [](float v, double scale, double offset) {
            const double d = std::ceil(scale * v + offset - 0.5);
            return float((d - offset) / scale);
        };
        float fillX[4] = {dstX[0], snap(dstX[1], device.xx, device.x0), snap(dstX[2], device.xx, device.x0), dstX[3]};
        float fillY[4] = {dstY[0], snap(dstY[1], device.yy, device.y0), snap(dstY[2], device.yy, device.y0), dstY[3]};
        for (int i = 1; i < 3; ++i) {
            fillX[i] = std::clamp(fillX[i], dstX[0], dstX[3]);
            fillY[i] = std::clamp(fillY[i], dstY[3], dstY[0]);
        }
        // At full opacity the slices come from a copy drawn once at this
        // size, scale and phase (their edges follow from them). A middle of
        // one colour, which fills faster than a copy blends, is left as a
        // hole in the copy and drawn directly.
        if (alpha >= 1 && p.look.blend) {
            const bool plainMiddle = isOneColour(surface, Rect(base.x + srcX[1] * fx, base.y + srcY[1] * fy,
                                                               (srcX[2] - srcX[1]) * fx, (srcY[2] - srcY[1]) * fy));
            const Rect middle(fillX[1], fillY[2], fillX[2] - fillX[1], fillY[1] - fillY[2]);
            if (ctx.drawThroughCopy(
                    surface, copyKey(p, tinted.origin), Rect(0, 0, size.width, size.height),
                    [&](RenderContext& into) { drawSlices(into, fillX, fillY, 1, plainMiddle ? AROUND : ALL); },
                    plainMiddle ? &middle : nullptr)) {
                if (plainMiddle) drawSlices(ctx, fillX, fillY, 1, MIDDLE);
                return;
            }
        }
        drawSlices(ctx, fillX, fillY, alpha, ALL);
        return;
    }

    // Turned or skewed, no slice edge falls on pixel edges: the slices are
    // filled without antialiasing into a group the size of the sprite (each
    // pixel then belongs to one slice and no seam shows), the outer ones a
    // pixel past the edge (the picture's edge extends there), and the group
    // is painted through the antialiased outline.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_clip(cr);
    cairo_push_group(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    double mx = 1, my = 0, nx = 0, ny = 1;
    cairo_device_to_user_distance(cr, &mx, &my);
    cairo_device_to_user_distance(cr, &nx, &ny);
    const float margin = float(std::max(std::hypot(mx, my), std::hypot(nx, ny)));
    const float fillX[4] = {dstX[0] - margin, dstX[1], dstX[2], dstX[3] + margin};
    const float fillY[4] = {dstY[0] + margin, dstY[1], dstY[2], dstY[3] - margin};
    drawSlices(ctx, fillX, fillY, 1.0f, ALL);
    cairo_pop_group_to_source(cr);
    ctx.setBlending(p.look.blend);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

} // namespace engine
