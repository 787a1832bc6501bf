/*
 * Paints a rectangle of a texture, or a plain coloured rectangle, over a node's content size.
 * Apart from the bare create(), the creation functions end in initWithTexture(texture, rect),
 * which retains the texture and sets rect_ and the content size together. For drawing, look()
 * gathers the current values, rectInPixels() turns points into picture pixels, and tintedSurface()
 * moves those into the stored surface, multiplying a copy by the colour when it is not white.
 * appendDrawState() builds on the same look(), so a new property that affects the painted pixels
 * has to be added there. The sprite owns its tinted copies, while the texture is shared by retain
 * count.
 */
#include "engine/Sprite.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/CreateWith.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/render/DrawSignature.h"
#include "engine/render/RenderContext.h"

namespace engine {

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& filename) {
    return createWith<Sprite>([&](Sprite& s) { return s.initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return createWith<Sprite>([&](Sprite& s) { return s.initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createWith<Sprite>([&](Sprite& s) { return s.initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWith<Sprite>([&](Sprite& s) { return s.initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createWith<Sprite>([&](Sprite& s) { return s.initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
}

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

// The tints are separate pixel copies held by this sprite, so freeing them does not touch the
// texture's own surface.
Sprite::~Sprite() {
    dropTint();
    if (scratchTint_) cairo_surface_destroy(scratchTint_);
    safeRelease(texture_);
}

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    return texture && initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    Size size = texture->getContentSize();
    return initWithTexture(texture, Rect(0, 0, size.width, size.height));
}

// The other init functions that take a source end here. The null test comes before init(), so a
// missing texture, or a frame without one, fails with nothing changed.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture || !init()) return false;
    assignRetained(texture_, texture);
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    return frame && initWithTexture(frame->getTexture(), frame->getRect());
}

// A null texture turns the sprite into a coloured rectangle of the same size. The stored tint need
// not be dropped here, because tintedSurface() compares texture and version before reusing it.
void Sprite::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    assignRetained(texture_, texture);
    if (texture && rect_.size == Size::zero()) {
        Size size = texture->getContentSize();
        setTextureRect(Rect(0, 0, size.width, size.height));
    }
}

// Unlike the pointer overload, this resets the rectangle even when one was set before, and also
// when the file gives the texture already shown.
void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    if (!texture) return;
    assignRetained(texture_, texture);
    Size size = texture->getContentSize();
    setTextureRect(Rect(0, 0, size.width, size.height));
}

// The content size follows the rectangle, so an earlier stretch by setContentSize is lost. Call
// setContentSize afterwards to stretch again.
void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->getTexture()) return;
    assignRetained(texture_, frame->getTexture());
    setTextureRect(frame->getRect());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    setSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(frameName));
}

SpriteFrame* Sprite::getSpriteFrame() const {
    return texture_ ? SpriteFrame::createWithTexture(texture_, rect_) : nullptr;
}

// An object that is not a SpriteFrame casts to null, which setSpriteFrame ignores, so the current
// picture stays.
void Sprite::setDisplayFrame(Ref* frame) { setSpriteFrame(dynamic_cast<SpriteFrame*>(frame)); }

// The factor is the picture's pixel size over its point size, not the content scale, since the
// texture keeps the two sizes separately. With a picture 100 pixels and 50 points wide, fx is 2
// and a rectangle at x 10, 20 wide, becomes x 20, 40 wide. A picture of zero point size uses
// factor 1 to avoid dividing by zero.
Rect Sprite::rectInPixels() const {
    if (!texture_) return rect_;
    Size points = texture_->getContentSize();
    float fx = points.width > 0 ? texture_->getPixelsWide() / points.width : 1;
    float fy = points.height > 0 ? texture_->getPixelsHigh() / points.height : 1;
    return Rect(rect_.origin.x * fx, rect_.origin.y * fy, rect_.size.width * fx, rect_.size.height * fy);
}

void Sprite::dropTint() {
    if (tint_) cairo_surface_destroy(tint_);
    tint_ = nullptr;
    tintTexture_ = nullptr;
}

// Returns a surface the caller must not destroy: either the texture's own or one of the two tints.
// `pixelRect` comes in as picture pixels and leaves relative to the returned surface, so the two
// must be used together. Needs a texture.
cairo_surface_t* Sprite::tintedSurface(Rect& pixelRect) {
    const Color3B color = getDisplayedColor();
    cairo_surface_t* source = texture_->getSurface();
    // Into the surface's pixels (a trimmed picture holds only its ink box).
    pixelRect.origin.x -= float(texture_->getSurfaceOffsetX());
    pixelRect.origin.y -= float(texture_->getSurfaceOffsetY());
    // Multiplying by white changes nothing, so the texture's surface is used as it is and a white
    // sprite keeps no stored copy.
    if (color == Color3B::white()) {
        dropTint();
        return source;
    }
    // The part of the texture that is sampled (all of it when tiling).
    const int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
    int x0 = 0, y0 = 0, x1 = sw, y1 = sh;
    // Tiling can sample any part of the surface, so the region stays whole. Otherwise floor and
    // ceil take in partly covered pixels: a span from 10.4 to 20.2 gives columns 10 up to, not
    // including, 21. Clamping keeps the copy loop inside the surface.
    if (!texture_->isRepeat()) {
        x0 = std::clamp(int(std::floor(pixelRect.getMinX())), 0, sw);
        y0 = std::clamp(int(std::floor(pixelRect.getMinY())), 0, sh);
        x1 = std::clamp(int(std::ceil(pixelRect.getMaxX())), 0, sw);
        y1 = std::clamp(int(std::ceil(pixelRect.getMaxY())), 0, sh);
    }
    const Rect region(float(x0), float(y0), float(x1 - x0), float(y1 - y0));
    // Drawing directly, the tint is made afresh and the stored one left as it is.
    const bool direct = Renderer::drawsDirectly();
    // A direct tint lives until the next non-white call, which gives its caller time to draw from
    // it.
    if (scratchTint_) cairo_surface_destroy(scratchTint_);
    scratchTint_ = nullptr;
    // The stored tint is reused when texture, version, colour and region all match. The version
    // catches pixels that changed within the same texture, and the region catches a moved
    // rectangle, as when an animation steps through a strip.
    if (direct || !(tint_ && tintTexture_ == texture_ && tintVersion_ == texture_->getVersion() &&
                    tintColor_ == color && tintRect_ == region)) {
        if (!direct) dropTint();
        // The rectangle misses the stored pixels, so there is nothing to tint. The untouched
        // source goes back with `pixelRect` still relative to it, which is why this returns before
        // the region is subtracted.
        if (x1 <= x0 || y1 <= y0) return source;
        cairo_surface_t* tinted = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
        (direct ? scratchTint_ : tint_) = tinted;
        // Cairo needs a flush before its pixels are read directly, and mark_dirty after they are
        // written, or it may work from stale contents.
        cairo_surface_flush(source);
        const unsigned char* src = cairo_image_surface_get_data(source);
        const int srcStride = cairo_image_surface_get_stride(source);
        unsigned char* dst = cairo_image_surface_get_data(tinted);
        const int dstStride = cairo_image_surface_get_stride(tinted);
        for (int y = y0; y < y1; ++y) {
            auto* in = reinterpret_cast<const uint32_t*>(src + std::size_t(y) * srcStride) + x0;
            auto* out = reinterpret_cast<uint32_t*>(dst + std::size_t(y - y0) * dstStride);
            for (int x = 0; x < x1 - x0; ++x) {
                // ARGB32 colours are premultiplied. Scaling them down and keeping alpha leaves no
                // channel above alpha, so the result is still valid. For 0x80804020 and colour
                // (255, 128, 0), red stays 128, green becomes 64 * 128 / 255 = 32 and blue 0,
                // giving 0x80802000.
                uint32_t p = in[x];
                uint32_t r = ((p >> 16) & 0xFF) * color.r / 255;
                uint32_t g = ((p >> 8) & 0xFF) * color.g / 255;
                uint32_t b = (p & 0xFF) * color.b / 255;
                out[x] = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
            }
        }
        cairo_surface_mark_dirty(tinted);
        if (!direct) {
            tintTexture_ = texture_;
            tintVersion_ = texture_->getVersion();
            tintColor_ = color;
            tintRect_ = region;
        }
    }
    // The tinted copy starts at the region's corner, not the surface's. This applies to a reused
    // tint as well: with a region starting at 40, a rectangle at 40.5 ends up at 0.5.
    pixelRect.origin.x -= region.origin.x;
    pixelRect.origin.y -= region.origin.y;
    return direct ? scratchTint_ : tint_;
}

// Both outputs are filled on every path, with the full rectangles standing when the result is
// false. True with empty rectangles means that no ink can show.
bool Sprite::inkRect(Rect& ownRect, Rect& pixelRect) const {
    const Size size = getContentSize();
    ownRect = Rect(Vec2(), size);
    pixelRect = rectInPixels();
    // Blending off, the clear pixels around the ink replace what lies under them.
    if (!texture_ || !blend_.enabled || texture_->isRepeat() || !texture_->getSurface()) return false;
    // Written as a negated test so that NaN sizes are turned away too. It also guards the
    // divisions by the pixel size further down.
    if (!(size.width > 0 && size.height > 0 && pixelRect.size.width > 0 && pixelRect.size.height > 0)) return false;
    // The stored part, with room for filtering (of copies reduced for small
    // sizes too) to spread; only where it was trimmed (its edge clear): an
    // edge at the picture's is drawn stretched past it.
    constexpr float SPREAD = 16;
    cairo_surface_t* surface = texture_->getSurface();
    const int left = texture_->getSurfaceOffsetX(), top = texture_->getSurfaceOffsetY();
    const int right = left + cairo_image_surface_get_width(surface),
              bottom = top + cairo_image_surface_get_height(surface);
    float x0 = pixelRect.getMinX(), y0 = pixelRect.getMinY(), x1 = pixelRect.getMaxX(), y1 = pixelRect.getMaxY();
    // Take a 200x100 picture shown whole at 100x50, storing 64x32 pixels at (64, 32). The bounds
    // shrink to x 48 to 144 and y 16 to 80. At half scale, ownRect becomes x 24, y 50 - 40 = 10,
    // width 48 and height 32.
    if (left > 0) x0 = std::max(x0, float(left) - SPREAD);
    if (top > 0) y0 = std::max(y0, float(top) - SPREAD);
    if (right < texture_->getPixelsWide()) x1 = std::min(x1, float(right) + SPREAD);
    if (bottom < texture_->getPixelsHigh()) y1 = std::min(y1, float(bottom) + SPREAD);
    // Nothing was cut off, so the full rectangles set at the start stand.
    if (x0 <= pixelRect.getMinX() && y0 <= pixelRect.getMinY() && x1 >= pixelRect.getMaxX() &&
        y1 >= pixelRect.getMaxY())
        return false;
    if (!(x1 > x0 && y1 > y0)) {
        ownRect = Rect();
        pixelRect = Rect();
        return true;
    }
    // Own space has y up, the picture's pixels y down.
    const float sx = size.width / pixelRect.size.width, sy = size.height / pixelRect.size.height;
    ownRect = Rect((x0 - pixelRect.getMinX()) * sx, size.height - (y1 - pixelRect.getMinY()) * sy, (x1 - x0) * sx,
                   (y1 - y0) * sy);
    pixelRect = Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

// The result of inkRect() can be ignored because ownRect is set either way. For a trimmed picture
// this may be smaller than the content rectangle, or empty.
bool Sprite::getDrawExtent(Rect& ownRect) const {
    Rect pixelRect;
    inkRect(ownRect, pixelRect);
    return true;
}

Sprite::Look Sprite::look() const {
    return Look{getContentSize(),
                rectInPixels(),
                texture_ ? texture_->getVersion() : 0u,
                getDisplayedColor(),
                getDisplayedOpacity(),
                blend_.enabled,
                texture_ && texture_->isLinearFilter(),
                texture_ && texture_->isRepeat()};
}

// The size test must match the one in draw(), so that NOTHING is reported exactly when draw()
// paints nothing. The texture is added by identity because two textures can have equal looks.
Node::DrawState Sprite::appendDrawState(DrawSignature& sig) const {
    const Look l = look();
    if (l.size.width <= 0 || l.size.height <= 0) return DrawState::NOTHING;
    sig.addObject(texture_);
    sig.add(l);
    return DrawState::DESCRIBED;
}

void Sprite::draw(RenderContext& ctx) {
    const Look l = look();
    if (l.size.width <= 0 || l.size.height <= 0) return;
    // Opacity is applied while painting, not in the tint, so fading a coloured sprite does not
    // force a new tinted copy.
    const float alpha = l.opacity / 255.0f;
    ctx.useTransform(getDrawTransform());
    ctx.setBlending(l.blend);
    if (!texture_) {
        cairo_t* cr = ctx.getCairo();
        cairo_set_source_rgba(cr, l.color.r / 255.0, l.color.g / 255.0, l.color.b / 255.0, alpha);
        cairo_rectangle(cr, 0, 0, l.size.width, l.size.height);
        cairo_fill(cr);
        return;
    }
    // A copy, because tintedSurface() shifts the rectangle in place.
    Rect pixels = l.pixels;
    cairo_surface_t* surface = tintedSurface(pixels);
    ctx.drawSurface(surface, pixels, Rect(0, 0, l.size.width, l.size.height), l.linear, l.repeat, alpha);
}

} // namespace engine
