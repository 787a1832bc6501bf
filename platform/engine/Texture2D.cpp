/*
 * Holds a picture as a cairo surface, often cut down to the box around its visible pixels, with
 * the offset and full size needed to place it. makePixels() converts an Image into a movable
 * Pixels bundle without touching the texture's state, and initWithPixels() then takes over its
 * surface. Tiling needs the clear borders back, which untrim() restores. Each change of surface or
 * contents raises version_, which users such as Sprite compare to notice that copies they made are
 * stale.
 */
#include "engine/Texture2D.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/render/DerivedSurfaceCache.h"

namespace engine {

namespace {

// Falls back to 1 because getContentSize() divides by this. The factor is read when a texture is
// initialised, so a later change in the Director leaves existing textures at their old point size.
float contentScaleFactor() {
    float f = Director::getInstance()->getContentScaleFactor();
    return f > 0 ? f : 1.0f;
}

} // namespace

Texture2D::~Texture2D() {
    if (surface_) cairo_surface_destroy(surface_);
}

// Relies on `surface` starting out null, since the assignment destroys whatever it finds there.
Texture2D::Pixels::Pixels(Pixels&& other) noexcept { *this = std::move(other); }

// The source is left with a null surface, so its destructor frees nothing. Without the self check,
// moving onto itself would destroy the surface and then keep the dead pointer.
Texture2D::Pixels& Texture2D::Pixels::operator=(Pixels&& other) noexcept {
    if (this == &other) return *this;
    if (surface) cairo_surface_destroy(surface);
    surface = std::exchange(other.surface, nullptr);
    offsetX = other.offsetX, offsetY = other.offsetY;
    wide = other.wide, high = other.high;
    fullWide = other.fullWide, fullHigh = other.fullHigh;
    return *this;
}

Texture2D::Pixels::~Pixels() {
    if (surface) cairo_surface_destroy(surface);
}

// Counts the trimmed surface, not the whole picture: 64x64 stored pixels at a stride of 256 are
// 16384 bytes, however large the canvas is.
std::size_t Texture2D::Pixels::bytes() const {
    return surface ? std::size_t(cairo_image_surface_get_stride(surface)) * cairo_image_surface_get_height(surface) : 0;
}

bool Texture2D::initWithImage(const Image* image) {
    Pixels pixels;
    return makePixels(image, pixels) && initWithPixels(std::move(pixels));
}

// `out` is replaced at the very end, so a failure leaves it as it was.
bool Texture2D::makePixels(const Image* image, Pixels& out) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) return false;
    // The stored pixels (iw wide) hold pieces of the picture (w x h), each
    // at its place; everything else is clear.
    const int w = image->getCanvasWidth(), h = image->getCanvasHeight();
    const int iw = image->getWidth();
    const unsigned char* src = image->getData();
    const std::vector<Image::Piece> pieces = image->getPieces();
    // Pieces lie packed in one RGBA buffer of 4 bytes per pixel. With iw 10, storedX 2 and storedY
    // 3, row 1 of the piece starts at byte (4 * 10 + 2) * 4 = 168.
    const auto storedRow = [&](const Image::Piece& p, int y) {
        return src + (static_cast<std::size_t>(p.storedY + y) * iw + p.storedX) * 4;
    };
    // The box around every pixel that is not fully clear, in the picture.
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    // The box starts inside out, with x0 at w and x1 at 0, so the first visible pixel sets every
    // side. If none is found it stays that way, which is how an all-clear picture is recognised.
    for (const Image::Piece& p : pieces) {
        for (int y = 0; y < p.height; ++y) {
            const unsigned char* row = storedRow(p, y);
            int first = 0;
            while (first < p.width && row[first * 4 + 3] == 0) ++first;
            // The backward scan that follows has no lower bound and depends on this test: the row
            // is known to hold a pixel that is not clear.
            if (first == p.width) continue;
            int last = p.width - 1;
            while (row[last * 4 + 3] == 0) --last;
            x0 = std::min(x0, p.x + first);
            x1 = std::max(x1, p.x + last + 1);
            y0 = std::min(y0, p.y + y);
            y1 = std::max(y1, p.y + y + 1);
        }
    }
    if (x1 <= x0) x0 = y0 = 0, x1 = y1 = 1; // all clear: one clear pixel
    // Keep only the box (with a clear margin, so sampling past its edge
    // repeats clear pixels) when that saves a good part of the picture.
    // The box's corners fall on a grid of TRIM_ALIGN pixels, so the reduced
    // copies average the same blocks of pixels as the whole picture's would.
    const auto down = [](int v) { return std::max(0, (v - TRIM_MARGIN) / TRIM_ALIGN * TRIM_ALIGN); };
    const auto up = [](int v, int end) {
        return std::min(end, (v + TRIM_MARGIN + TRIM_ALIGN - 1) / TRIM_ALIGN * TRIM_ALIGN);
    };
    // The margin is added before rounding outwards. With a margin of 2 and a grid of 8, for
    // illustration, 21 to 30 would become 16 to 32. Clipping to the picture may leave the right
    // and bottom edges off the grid.
    x0 = down(x0), y0 = down(y0), x1 = up(x1, w), y1 = up(y1, h);
    if (double(x1 - x0) * (y1 - y0) > TRIM_BELOW * w * h) x0 = y0 = 0, x1 = w, y1 = h;
    const int sw = x1 - x0, sh = y1 - y0;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh);
    // Cairo reports failure through an error surface instead of null, so the status has to be
    // asked for.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // The stored pixels that fall in the box (all of its ink); the rest of
    // the new surface is clear already (a new cairo surface is all 0), and so
    // are the clear pixels, which are skipped.
    for (const Image::Piece& p : pieces) {
        // Clips the piece to the box in picture coordinates. A piece outside it gives an empty
        // range and copies nothing.
        const int cx0 = std::max(x0, p.x), cx1 = std::min(x1, p.x + p.width);
        const int cy0 = std::max(y0, p.y), cy1 = std::min(y1, p.y + p.height);
        for (int y = cy0; y < cy1; ++y) {
            // The target is addressed relative to the box and the source relative to the piece, so
            // both corners are subtracted separately.
            auto* row = reinterpret_cast<uint32_t*>(dst + static_cast<std::size_t>(y - y0) * stride) + (cx0 - x0);
            const unsigned char* px = storedRow(p, y - p.y) + (cx0 - p.x) * 4;
            for (int x = cx0; x < cx1; ++x, px += 4, ++row) {
                const uint32_t a = px[3];
                if (a == 0) continue;
                // Shortcut for opaque pixels; the formula below would give the same values.
                if (a == 255) {
                    *row = 0xFF000000u | (uint32_t(px[0]) << 16) | (uint32_t(px[1]) << 8) | px[2];
                    continue;
                }
                // Cairo expects colours premultiplied by alpha. Adding 127 rounds to nearest and
                // cannot push a channel above alpha: (200, 100, 50) at alpha 128 gives (100, 50,
                // 25), stored as 0x80643219.
                uint32_t r = (px[0] * a + 127) / 255, g = (px[1] * a + 127) / 255, b = (px[2] * a + 127) / 255;
                *row = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
    }
    cairo_surface_mark_dirty(s);
    // Frees a surface that `out` may already hold before the new one is put in.
    out = Pixels();
    out.surface = s;
    out.offsetX = x0, out.offsetY = y0;
    out.wide = w, out.high = h;
    out.fullWide = image->getFullWidth(), out.fullHigh = image->getFullHeight();
    return true;
}

// Takes the surface over and nulls it in the bundle, so the bundle's destructor does not free it.
// An empty bundle is refused and the texture stays as it was.
bool Texture2D::initWithPixels(Pixels&& pixels) {
    if (!pixels.surface) return false;
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = std::exchange(pixels.surface, nullptr);
    offsetX_ = pixels.offsetX;
    offsetY_ = pixels.offsetY;
    pixelsWide_ = pixels.wide;
    pixelsHigh_ = pixels.high;
    fullWide_ = pixels.fullWide;
    fullHigh_ = pixels.fullHigh;
    scale_ = contentScaleFactor();
    ++version_;
    // Must come after the fields are set, because untrim() works from the new offsets and sizes.
    if (repeat_) untrim();
    return true;
}

// Turning repeat off does not trim again; the full surface stays.
void Texture2D::setRepeat(bool repeat) {
    repeat_ = repeat;
    if (repeat_) untrim();
}

// Rebuilds the surface at full picture size, so that one tile spans the whole picture including
// its clear borders. If the new surface cannot be made, the trimmed one and its offsets are kept.
void Texture2D::untrim() {
    if (!surface_ || (offsetX_ == 0 && offsetY_ == 0 && cairo_image_surface_get_width(surface_) == pixelsWide_ &&
                      cairo_image_surface_get_height(surface_) == pixelsHigh_))
        return;
    cairo_surface_t* full = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsWide_, pixelsHigh_);
    if (cairo_surface_status(full) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(full);
        return;
    }
    cairo_t* cr = cairo_create(full);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface_, offsetX_, offsetY_);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Finishes pending drawing, since the pixels may next be read straight from memory, as Sprite
    // does when tinting.
    cairo_surface_flush(full);
    cairo_surface_destroy(surface_);
    surface_ = full;
    offsetX_ = offsetY_ = 0;
    ++version_;
}

bool Texture2D::initWithSurface(cairo_surface_t* surface) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return false;
    // The new reference is taken before the old one is dropped. If both are the same surface, the
    // other order could free it in between. The pixels are shared with the caller, not copied.
    cairo_surface_reference(surface);
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = surface;
    offsetX_ = offsetY_ = 0;
    pixelsWide_ = fullWide_ = cairo_image_surface_get_width(surface);
    pixelsHigh_ = fullHigh_ = cairo_image_surface_get_height(surface);
    scale_ = contentScaleFactor();
    ++version_;
    return true;
}

// For pixels altered in place: the surface pointer stays the same, so the version and the
// derived-surface cache have to be told.
void Texture2D::markChanged() {
    ++version_;
    DerivedSurfaceCache::forget(surface_);
}

// Uses the full size, not the stored or canvas size, so trimming does not alter the layout. A full
// width of 200 at scale 2 is 100 points.
Size Texture2D::getContentSize() const { return Size(fullWide_ / scale_, fullHigh_ / scale_); }

} // namespace engine
