/*
 * Keeps an off-screen cairo surface inside a texture, with a child sprite that shows it.
 * Initialisation builds surface, texture and sprite in that order, and the other calls rely on its
 * success. begin opens a render context over the surface and puts it on the shared stack; end
 * removes it and marks the texture changed. The context pointer doubles as the flag that drawing
 * is open. Saving works on a separate image, so the surface stays as drawn.
 */
#include "engine/RenderTexture.h"

#include <cairo.h>

#include <cstdint>

#include "engine/CreateWith.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/render/RenderContext.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height, PixelFormat format) {
    return createWith<RenderTexture>(
        [&](RenderTexture& rt) { return rt.initWithWidthAndHeight(width, height, format); });
}

RenderTexture::RenderTexture() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

RenderTexture::~RenderTexture() {
    // An open context is still on the stack and draws on the texture's surface, so it has to close
    // before the texture is released.
    if (context_) end();
    safeRelease(sprite_);
    safeRelease(texture_);
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, PixelFormat) {
    if (!Node::init() || width < 1 || height < 1) return false;
    const float scale =
        Director::getInstance()->getContentScaleFactor() > 0 ? Director::getInstance()->getContentScaleFactor() : 1.0f;
    // Fractions are cut off: a width of 101 at scale 1.5 makes 151 pixels, and a small scale can
    // bring a side down to 0, which the next check refuses.
    const int pw = int(width * scale), ph = int(height * scale);
    if (pw < 1 || ph < 1 || pw > Image::MAX_SIDE || ph > Image::MAX_SIDE) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    // cairo reports failure through the status, not a null pointer, and a failed surface may still
    // be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    auto* texture = new (std::nothrow) Texture2D();
    bool ok = texture && texture->initWithSurface(surface);
    cairo_surface_destroy(surface);
    if (!ok) {
        safeRelease(texture);
        return false;
    }
    texture_ = texture;
    width_ = pw;
    height_ = ph;
    sprite_ = Sprite::createWithTexture(texture_);
    if (!sprite_) return false;
    // This reference is separate from the child list's, so getSprite() stays valid even if the
    // sprite is removed from the node.
    sprite_->retain();
    setContentSize(sprite_->getContentSize());
    sprite_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(sprite_);
    return true;
}

void RenderTexture::begin() {
    if (context_) return;
    const float scale = float(width_) / getContentSize().width;
    context_ = std::make_unique<RenderContext>(texture_->getSurface(), scale);
    context_->push();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear(r, g, b, a);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    if (context_) {
        // At once: the texture's pixels may be read before anything draws.
        context_->clear(Color4F(r, g, b, a));
        context_->flushClear();
    } else {
        RenderContext ctx(texture_->getSurface());
        ctx.clear(Color4F(r, g, b, a));
    }
    texture_->markChanged();
}

void RenderTexture::draw(Node* node) {
    if (!node) return;
    // Inside an open begin() the context is borrowed and left open; otherwise this call opens and
    // closes its own.
    const bool own = !context_;
    if (own) begin();
    node->visit(*context_, AffineTransform::identity());
    if (own) end();
}

void RenderTexture::end() {
    if (!context_) return;
    context_->pop();
    context_.reset();
    texture_->markChanged();
}

Image* RenderTexture::newImage(bool flipImage) const {
    return Renderer::newImageOfSurface(texture_->getSurface(), !flipImage);
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA, const SaveCallback& callback) {
    const bool jpeg = Image::formatOfFileName(fileName) == Image::Format::JPG;
    return saveToFile(fileName, jpeg ? Image::Format::JPG : Image::Format::PNG, isRGBA, callback);
}

bool RenderTexture::saveToFile(const std::string& fileName, Image::Format format, bool isRGBA,
                               const SaveCallback& callback) {
    const std::string path = FileUtils::getInstance()->getWritablePath() + fileName;
    Image* image = newImage(true);
    bool ok = false;
    if (image) {
        if (format == Image::Format::JPG) {
            // No alpha in JPEG: the picture as it would show over black.
            unsigned char* p = image->getData();
            for (std::size_t i = 0; i < image->getDataLen(); i += 4) {
                // Adding 127 rounds to nearest: 101 at alpha 128 gives 13055 / 255, so 51. The
                // alpha may be overwritten only after the three colours have used it.
                for (int k = 0; k < 3; ++k) p[i + k] = uint8_t((p[i + k] * p[i + 3] + 127) / 255);
                p[i + 3] = 255;
            }
            ok = image->saveToJPEG(path, 90);
        } else {
            ok = image->saveToPNG(path, isRGBA);
        }
        image->release();
    }
    if (!ok) {
        log("RenderTexture: cannot write %s", path.c_str());
        return false;
    }
    if (callback) {
        // The reference taken here is given back after the callback. That release may destroy the
        // object, so nothing follows it.
        retain();
        Director::getInstance()->getScheduler()->runOnMainThread([this, callback, path] {
            callback(this, path);
            release();
        });
    }
    return true;
}

} // namespace engine
