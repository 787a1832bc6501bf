#pragma once
// A picture held for drawing: premultiplied 32-bit pixels in a cairo image
// surface. Sizes in points are the pixel sizes divided by the director's
// content scale factor at the time the texture was made.

#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

typedef struct _cairo_surface cairo_surface_t;

namespace engine {

class Image;

class Texture2D : public Ref {
public:
    Texture2D() = default;
    ~Texture2D() override;

    bool initWithImage(const Image* image);
    // Shares an existing ARGB32 surface (render targets); takes one reference.
    bool initWithSurface(cairo_surface_t* surface);

    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    Size getContentSizeInPixels() const { return Size(float(pixelsWide_), float(pixelsHigh_)); }
    Size getContentSize() const;

    // Tiling: a sprite rectangle larger than the texture repeats it.
    void setRepeat(bool repeat) { repeat_ = repeat; }
    bool isRepeat() const { return repeat_; }
    // Smooth (bilinear) or nearest-pixel sampling when scaled.
    void setLinearFilter(bool linear) { linear_ = linear; }
    bool isLinearFilter() const { return linear_; }

    cairo_surface_t* getSurface() const { return surface_; }
    // Bumped whenever the pixels change (render targets), so cached derived
    // pictures (tinted copies) know when to refresh; markChanged() also drops
    // the reduced copies kept with the surface.
    unsigned getVersion() const { return version_; }
    void markChanged();

private:
    cairo_surface_t* surface_ = nullptr;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    float scale_ = 1;
    bool repeat_ = false;
    bool linear_ = true;
    unsigned version_ = 0;
};

} // namespace engine
