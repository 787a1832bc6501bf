#include "engine/Texture2D.h"

#include <cairo.h>

#include <cstdint>
#include <cstring>

#include "engine/DerivedSurfaceCache.h"
#include "engine/Director.h"
#include "engine/Image.h"

namespace engine {

namespace {

float contentScaleFactor() {
    float f = Director::getInstance()->getContentScaleFactor();
    return f > 0 ? f : 1.0f;
}

} // namespace

Texture2D::~Texture2D() {
    if (surface_) cairo_surface_destroy(surface_);
}

bool Texture2D::initWithImage(const Image* image) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) return false;
    const int w = image->getWidth(), h = image->getHeight();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* src = image->getData();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(dst + static_cast<std::size_t>(y) * stride);
        const unsigned char* p = src + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x, p += 4) {
            uint32_t a = p[3];
            uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = s;
    pixelsWide_ = w;
    pixelsHigh_ = h;
    scale_ = contentScaleFactor();
    ++version_;
    return true;
}

bool Texture2D::initWithSurface(cairo_surface_t* surface) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_surface_reference(surface);
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = surface;
    pixelsWide_ = cairo_image_surface_get_width(surface);
    pixelsHigh_ = cairo_image_surface_get_height(surface);
    scale_ = contentScaleFactor();
    ++version_;
    return true;
}

void Texture2D::markChanged() {
    ++version_;
    DerivedSurfaceCache::forget(surface_);
}

Size Texture2D::getContentSize() const { return Size(pixelsWide_ / scale_, pixelsHigh_ / scale_); }

} // namespace engine
