#pragma once
// A picture held for drawing: premultiplied 32-bit pixels in a cairo image
// surface. Sizes in points are the pixel sizes divided by the director's
// content scale factor at the time the texture was made.
//
// An image is laid out from its pieces (Image::getPieces()), so only what
// it stores is converted. A picture made from an image that is mostly clear
// (a display's layer: a lit segment on a full-screen picture) keeps only the
// box around its ink, with a clear margin: its surface then holds the
// picture's pixels from getSurfaceOffset() on, and every pixel outside the
// surface is clear. The picture's size stays the image's (a placed image's
// whole picture, of which it holds only the stored part); drawing subtracts
// the offset. A picture stored with fewer pixels than it stands for
// (Image::getFullWidth()) keeps the size it stands for: getContentSize() is
// that size over the content scale, and its pixels are drawn stretched over
// it.

#include <cstddef>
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

    // What initWithImage() makes of an image before it becomes a texture:
    // the surface and where it lies in the picture. Made by makePixels() on
    // any thread (it touches nothing shared) and taken by initWithPixels().
    struct Pixels {
        cairo_surface_t* surface = nullptr;
        int offsetX = 0, offsetY = 0;
        int wide = 0, high = 0;         // the whole picture
        int fullWide = 0, fullHigh = 0; // the size it stands for
        Pixels() = default;
        Pixels(Pixels&& other) noexcept;
        Pixels& operator=(Pixels&& other) noexcept;
        ~Pixels();
        // The surface's bytes (0 without one).
        std::size_t bytes() const;
    };
    static bool makePixels(const Image* image, Pixels& out);
    bool initWithPixels(Pixels&& pixels);
    // Shares an existing ARGB32 surface (render targets); takes one reference.
    bool initWithSurface(cairo_surface_t* surface);

    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    Size getContentSizeInPixels() const { return Size(float(pixelsWide_), float(pixelsHigh_)); }
    Size getContentSize() const;

    // Tiling: a sprite rectangle larger than the texture repeats it.
    // (A tiled picture holds all of its pixels.)
    void setRepeat(bool repeat);
    bool isRepeat() const { return repeat_; }
    // Smooth (bilinear) or nearest-pixel sampling when scaled.
    void setLinearFilter(bool linear) { linear_ = linear; }
    bool isLinearFilter() const { return linear_; }

    cairo_surface_t* getSurface() const { return surface_; }
    // Where the surface's top-left pixel lies in the picture (pixels, y down).
    int getSurfaceOffsetX() const { return offsetX_; }
    int getSurfaceOffsetY() const { return offsetY_; }
    // Bumped whenever the pixels change (render targets), so cached derived
    // pictures (tinted copies) know when to refresh; markChanged() also drops
    // the reduced copies stored with the surface.
    unsigned getVersion() const { return version_; }
    void markChanged();

    // Clear pixels left around the ink box, and the share of the picture
    // above which the whole picture is stored.
    static constexpr int TRIM_MARGIN = 4;
    static constexpr int TRIM_ALIGN = 64;
    static constexpr double TRIM_BELOW = 0.7;

private:
    void untrim();

    cairo_surface_t* surface_ = nullptr;
    int offsetX_ = 0, offsetY_ = 0;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    // The size the picture stands for (an image's full size), in pixels.
    int fullWide_ = 0;
    int fullHigh_ = 0;
    float scale_ = 1;
    bool repeat_ = false;
    bool linear_ = true;
    unsigned version_ = 0;
};

} // namespace engine
